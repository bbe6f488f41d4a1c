#pragma once
// The items of one record call, as {fmt} passes its arguments: each argument is
// erased into a small item that holds its kind and where it lies, and the call
// takes a span of them. A read names where each value goes (ItemRef); a write
// gives each value (ItemValue). An array stands for each of its elements in turn.
//
// The two types share one kind enum and each has one set of constructors: every
// read (free-format or formatted) takes ItemRef, every write takes ItemValue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/text.h"

namespace common {

enum class ItemKind : std::uint8_t {
  Int32,
  Double,
  Float,
  // Single-precision values that a read checks and does not keep (reads only).
  CheckedFloat,
  Text,
  // A point in a read's item list where the read calls a function (reads only).
  Call,
};

// Where the values of one item of a read go.
struct ItemRef {
  ItemKind kind;
  void* target;
  std::uint32_t count;   // elements
  std::uint32_t length;  // characters of each text element
  void (*call)(void*) = nullptr;  // Call only: invoked as call(target)

  ItemRef(std::int32_t& v) : ItemRef(ItemKind::Int32, &v, 1, 0) {}
  ItemRef(double& v) : ItemRef(ItemKind::Double, &v, 1, 0) {}
  ItemRef(float& v) : ItemRef(ItemKind::Float, &v, 1, 0) {}
  template <std::size_t N>
  ItemRef(Text<N>& t) : ItemRef(ItemKind::Text, t.data(), 1, static_cast<std::uint32_t>(N)) {}
  // A text variable of any length.
  ItemRef(std::span<char> t) : ItemRef(ItemKind::Text, t.data(), 1, static_cast<std::uint32_t>(t.size())) {}
  ItemRef(std::span<std::int32_t> a) : ItemRef(ItemKind::Int32, a.data(), size_of(a), 0) {}
  ItemRef(std::span<double> a) : ItemRef(ItemKind::Double, a.data(), size_of(a), 0) {}
  ItemRef(std::span<float> a) : ItemRef(ItemKind::Float, a.data(), size_of(a), 0) {}
  // An array of texts: each element one text of N characters.
  template <std::size_t N>
  ItemRef(std::span<Text<N>> a)
      : ItemRef(ItemKind::Text, a.data(), size_of(a), static_cast<std::uint32_t>(N)) {
    static_assert(sizeof(Text<N>) == N, "texts of an array must lie back to back");
  }

  // `count` texts of `length` characters each, back to back from `first`.
  static ItemRef texts(char* first, std::uint32_t count, std::uint32_t length) {
    return {ItemKind::Text, first, count, length};
  }

  // Single-precision values that a read takes and does not keep: each of the
  // `count` values must be a valid one, and a repeated value must suit them, as for
  // kept ones; their values go nowhere, so they need no conversion.
  static ItemRef checked_floats(std::uint32_t count) { return {ItemKind::CheckedFloat, nullptr, count, 0}; }

  // Not an item but a point in the item list: when the read gets there (every item
  // before it has taken its value, a null value, or was passed over after a slash;
  // a pending repeat goes on serving the items after it), the read calls
  // call(context) and goes on with the next item. It counts in no item number.
  static ItemRef call_point(void (*call)(void*), void* context) {
    return {ItemKind::Call, context, 0, 0, call};
  }

 private:
  ItemRef(ItemKind k, void* t, std::uint32_t n, std::uint32_t len, void (*c)(void*) = nullptr)
      : kind(k), target(t), count(n), length(len), call(c) {}
  template <class T>
  static std::uint32_t size_of(std::span<T> a) { return static_cast<std::uint32_t>(a.size()); }
};

// One value of a write.
struct ItemValue {
  ItemKind kind;
  const void* data;
  std::uint32_t count;   // elements (1 for a scalar or a text)
  std::uint32_t length;  // characters of a text

  // An empty text (a place in a list of values still to be filled).
  ItemValue() : ItemValue(std::string_view()) {}
  ItemValue(const std::int32_t& v) : ItemValue(ItemKind::Int32, &v, 1, 0) {}
  ItemValue(const double& v) : ItemValue(ItemKind::Double, &v, 1, 0) {}
  ItemValue(const float& v) : ItemValue(ItemKind::Float, &v, 1, 0) {}
  ItemValue(std::string_view s) : ItemValue(ItemKind::Text, s.data(), 1, static_cast<std::uint32_t>(s.size())) {}
  ItemValue(const char* s) : ItemValue(std::string_view(s)) {}
  ItemValue(const std::string& s) : ItemValue(std::string_view(s)) {}
  template <std::size_t N>
  ItemValue(const Text<N>& t) : ItemValue(t.view()) {}
  ItemValue(std::span<const std::int32_t> a) : ItemValue(ItemKind::Int32, a.data(), size_of(a), 0) {}
  ItemValue(std::span<const double> a) : ItemValue(ItemKind::Double, a.data(), size_of(a), 0) {}
  ItemValue(std::span<const float> a) : ItemValue(ItemKind::Float, a.data(), size_of(a), 0) {}

  std::string_view text() const { return {static_cast<const char*>(data), length}; }

 private:
  ItemValue(ItemKind k, const void* d, std::uint32_t n, std::uint32_t len)
      : kind(k), data(d), count(n), length(len) {}
  template <class T>
  static std::uint32_t size_of(std::span<T> a) { return static_cast<std::uint32_t>(a.size()); }
};

}  // namespace common
