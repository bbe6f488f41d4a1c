#pragma once
// Free-format reading: one read fills a fixed list of items, in order, from values
// separated by blanks, commas, semicolons or line ends, starting on a fresh line
// and leaving the channel at the start of the line after the last line used.
//
// The items are ItemRefs (common/items.h): 32-bit integers, doubles, floats,
// texts, arrays of each (each element one item), checked-only single-precision
// values and call points.

#include <array>
#include <span>

#include "common/channel.h"
#include "common/items.h"

namespace common {

// Fills the items; a failure raises the fault with the statement and the channel.
void read_list(Channel& channel, int statement, std::span<const ItemRef> items);
// The same read, but a failure (end of file or a read fault) returns false instead.
bool try_read_list(Channel& channel, int statement, std::span<const ItemRef> items);

// Test seam: the same read by the general, character-at-a-time road alone, never
// by the fast road for plain lines; both must give the same results.
void read_list_general(Channel& channel, int statement, std::span<const ItemRef> items);

template <class... T>
void read_free_format(Channel& channel, int statement, T&&... items) {
  const std::array<ItemRef, sizeof...(T)> list{ItemRef(items)...};
  read_list(channel, statement, list);
}

template <class... T>
bool try_read_free_format(Channel& channel, int statement, T&&... items) {
  const std::array<ItemRef, sizeof...(T)> list{ItemRef(items)...};
  return try_read_list(channel, statement, list);
}

}  // namespace common
