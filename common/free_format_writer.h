#pragma once
// Free-format writing: one record per call, a blank first, then the values, each
// in a width that depends only on its type (texts as they are, integers in 11
// columns, reals in 25, a single-precision value written as the double it
// widens to). The values are ItemValues (common/items.h); an array gives each
// element in turn.

#include <array>
#include <span>

#include "common/channel.h"
#include "common/items.h"

namespace common {

// The 25 characters of a double in free-format writing.
void edit_list_double(char* out25, double x);

void write_free_format_values(Channel& channel, int statement, std::span<const ItemValue> values);

template <class... T>
void write_free_format(Channel& channel, int statement, const T&... values) {
  const std::array<ItemValue, sizeof...(T)> list{ItemValue(values)...};
  write_free_format_values(channel, statement, list);
}

}  // namespace common
