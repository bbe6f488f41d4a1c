#pragma once
// Whole lines: the one whole-line read, the record that a read with the record
// format "(a)" into a text variable of n characters takes (the channel is left
// exactly where that read leaves it, so a step back after it goes to the same
// line), and the whole-line write, the record that "(a)" writes of a text.

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "common/channel.h"
#include "common/text.h"

namespace common {

// Takes one record of the channel and gives its first n characters, n being
// spill.size(): fewer when the line is shorter, never blank-filled. The record
// ends at LF or CR LF; a CR among those n characters that no LF follows ends it
// too, and the next read starts right after that CR. The characters of a longer
// line beyond the first n are passed over through its LF.
//
// The view points into the channel's buffer, for callers that only pass a line
// on; only when a line longer than n runs past the buffered input are its n
// characters kept in `spill` and the view points there. It is valid until the
// next read, step back or close of the channel. Faults with "End of file" when no
// character is left at the start.
std::string_view read_line(Channel& channel, int statement, std::span<char> spill);

// The same read into a text variable, blank-filled.
template <std::size_t N>
void read_line(Channel& channel, int statement, Text<N>& text) {
  const std::string_view line = read_line(channel, statement, text.span());
  // The view is the text's own characters when they were kept aside.
  if (line.data() != text.data() && !line.empty()) std::memcpy(text.data(), line.data(), line.size());
  std::memset(text.data() + line.size(), ' ', N - line.size());
}

// Writes one record that holds the text's characters and nothing else.
inline void write_line(Channel& channel, int statement, std::string_view line) {
  RecordOutput& out = channel.output();
  char* p = out.reserve(line.size());
  if (!line.empty()) std::memcpy(p, line.data(), line.size());
  out.end_record(statement);
}

}  // namespace common
