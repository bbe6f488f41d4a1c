#pragma once
// Free-format reading: one read fills a fixed list of items, in order, from values
// separated by blanks, commas, semicolons or line ends, starting on a fresh line
// and leaving the channel at the start of the line after the last line used.

#include <cstdint>
#include <span>

#include "common/channel.h"
#include "common/text.h"

namespace common {

// One entry of a read's item list: a scalar, an array (each element one item) or a
// text of `length` characters.
struct ListItem {
  enum class Type : std::uint8_t { Int32, Double, Float, CheckedFloat, Text, Call };
  Type type;
  void* target;
  std::uint32_t count;   // elements
  std::uint32_t length;  // characters of a text item
  void (*call)(void*) = nullptr;  // Call only: invoked as call(target)
};

inline ListItem list_item(std::int32_t& v) { return {ListItem::Type::Int32, &v, 1, 0}; }
inline ListItem list_item(double& v) { return {ListItem::Type::Double, &v, 1, 0}; }
inline ListItem list_item(float& v) { return {ListItem::Type::Float, &v, 1, 0}; }
template <std::size_t N>
ListItem list_item(Text<N>& t) { return {ListItem::Type::Text, t.data(), 1, static_cast<std::uint32_t>(N)}; }
inline ListItem list_item(std::span<char> t) {
  return {ListItem::Type::Text, t.data(), 1, static_cast<std::uint32_t>(t.size())};
}
inline ListItem list_item(std::span<std::int32_t> a) {
  return {ListItem::Type::Int32, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}
inline ListItem list_item(std::span<double> a) {
  return {ListItem::Type::Double, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}
inline ListItem list_item(std::span<float> a) {
  return {ListItem::Type::Float, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}
// Single-precision values that a read takes and does not keep: each of the
// `count` values must be a valid one, and a repeated value must suit them, as for
// kept ones; their values go nowhere, so they need no conversion.
inline ListItem checked_floats(std::uint32_t count) {
  return {ListItem::Type::CheckedFloat, nullptr, count, 0};
}
// An array of texts: each element one text item of N characters.
template <std::size_t N>
ListItem list_item(std::span<Text<N>> a) {
  static_assert(sizeof(Text<N>) == N, "texts of an array must lie back to back");
  return {ListItem::Type::Text, a.data(), static_cast<std::uint32_t>(a.size()), static_cast<std::uint32_t>(N)};
}
inline ListItem list_item(ListItem i) { return i; }

// Not an item but a point in the item list: when the read gets there (every item
// before it has taken its value, a null value, or was passed over after a slash;
// a pending repeat goes on serving the items after it), the read calls
// call(context) and goes on with the next item. It counts in no item number.
// Ostrelly's grid-cell records use it to check the record's cell, named by the
// fields before it, before the fields that are stored by that cell are read.
inline ListItem list_call(void (*call)(void*), void* context) {
  return {ListItem::Type::Call, context, 0, 0, call};
}

// Fills the items; a failure raises the fault with the statement and the channel.
void read_list(Channel& channel, int statement, std::span<const ListItem> items);
// The same read, but a failure (end of file or a read fault) returns false instead.
bool try_read_list(Channel& channel, int statement, std::span<const ListItem> items);

// Test seam: the same read by the general, character-at-a-time road alone, never
// by the fast road for plain lines; both must give the same results.
void read_list_general(Channel& channel, int statement, std::span<const ListItem> items);

template <class... T>
void read_free_format(Channel& channel, int statement, T&&... items) {
  const ListItem list[] = {list_item(items)...};
  read_list(channel, statement, list);
}

template <class... T>
bool try_read_free_format(Channel& channel, int statement, T&&... items) {
  const ListItem list[] = {list_item(items)...};
  return try_read_list(channel, statement, list);
}

}  // namespace common
