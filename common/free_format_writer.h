#pragma once
// Free-format writing: one record per call, a blank first, then the items, each in
// a width that depends only on its type (texts as they are, integers in 11
// columns, doubles in 25).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/channel.h"
#include "common/text.h"

namespace common {

struct ListValue {
  enum class Kind : std::uint8_t { Text, Int32, Double };
  Kind kind;
  std::string_view text;
  std::int32_t i = 0;
  double d = 0.0;
};

inline ListValue list_value(std::string_view s) { return {ListValue::Kind::Text, s}; }
inline ListValue list_value(const char* s) { return {ListValue::Kind::Text, s}; }
inline ListValue list_value(const std::string& s) { return {ListValue::Kind::Text, s}; }
template <std::size_t N>
ListValue list_value(const Text<N>& t) { return {ListValue::Kind::Text, t.view()}; }
inline ListValue list_value(std::int32_t v) { return {ListValue::Kind::Int32, {}, v}; }
inline ListValue list_value(double v) { return {ListValue::Kind::Double, {}, 0, v}; }

// The 25 characters of a double in free-format writing.
void edit_list_double(char* out25, double x);

void write_free_format_values(Channel& channel, int statement, std::span<const ListValue> values);

template <class... T>
void write_free_format(Channel& channel, int statement, const T&... items) {
  const ListValue values[] = {list_value(items)...};
  write_free_format_values(channel, statement, values);
}

}  // namespace common
