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
  enum class Type : std::uint8_t { Int32, Double, Float, Text };
  Type type;
  void* target;
  std::uint32_t count;   // elements
  std::uint32_t length;  // characters of a text item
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
inline ListItem list_item(ListItem i) { return i; }

// Fills the items; a failure raises the fault with the statement and the channel.
void read_list(Channel& channel, int statement, std::span<const ListItem> items);
// The same read, but a failure (end of file or a read fault) returns false instead.
bool try_read_list(Channel& channel, int statement, std::span<const ListItem> items);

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
