#pragma once
// Whole-line text reads for callers that only pass a line on: the record that a
// read with the record format "(a)" into a text variable of n characters takes,
// handed back where it lies in the channel's buffer instead of being copied into a
// blank-padded variable. The channel is left exactly where that read leaves it,
// so a step back after it goes to the same line.

#include <cstdint>
#include <span>
#include <string_view>

#include "common/channel.h"

namespace common {

// One reader serves one connection for as long as it is open: it remembers a
// stretch of the file known to hold no carriage return, so that in a file with
// LF line ends each line is searched once, for its LF.
class LineReader {
 public:
  // Takes one record of the channel and gives its first n characters, n being
  // spill.size(): fewer when the line is shorter, never blank-filled. The record
  // ends at LF or CR LF; a CR among those n characters that no LF follows ends
  // it too, and the next read starts right after that CR. The characters of a
  // longer line beyond the first n are passed over through its LF.
  //
  // The view points into the channel's buffer; only when a line longer than n
  // runs past the buffered input are its n characters kept in `spill` and the
  // view points there. It is valid until the next read, step back or close of
  // the channel. Faults with "End of file" when no character is left at the start.
  std::string_view read(Channel& channel, int statement, std::span<char> spill);

 private:
  // The first CR in [from, to), both in the channel's buffer, or nullptr.
  const char* first_cr(const Channel& channel, const char* from, const char* to);

  const Channel* channel_ = nullptr;
  // File offsets: no CR lies in [cr_free_begin_, cr_free_end_) of channel_'s file.
  std::uint64_t cr_free_begin_ = 0;
  std::uint64_t cr_free_end_ = 0;
};

}  // namespace common
