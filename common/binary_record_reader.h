#pragma once
// Reading the groundwater model's binary records: each record is one or more
// frames, a frame being a 4-byte little-endian length L, |L| data bytes and a
// 4-byte trailing length. A negative L means the record goes on in the next
// frame, and a frame boundary may fall anywhere in the data, inside an item too.
//
// A record is read as begin_record, which names the statement of the whole
// record, the items in the order they lie in it, then end_record, which passes
// over the unread rest by moving the file position.
// Values are little-endian whatever the host.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/channel.h"
#include "common/grid.h"
#include "common/program_frame.h"
#include "common/text.h"

namespace common {

// Causes of the faults of a binary read.
inline constexpr std::string_view kBinaryEndOfFile = "End of file";
inline constexpr std::string_view kBinaryCorruptFile = "Corrupt unformatted sequential file";
inline constexpr std::string_view kBinaryPastEndOfRecord = "I/O past end of record on unformatted file";
inline constexpr std::string_view kBinaryStructureCorrupted = "Unformatted file structure has been corrupted";

// The reader of one channel connected to a binary record file. It holds where the
// channel stands in the current record; the caller keeps one per open binary file
// for as long as the channel stays connected.
class BinaryRecordReader {
 public:
  explicit BinaryRecordReader(Channel& channel) : channel_(&channel) {}

  Channel& channel() const { return *channel_; }

  // Reads the leading length of the record's first frame. The faults of the
  // record's reads carry `statement`.
  void begin_record(int statement);
  // Copies the next n data bytes of the record to dst, crossing into continuation
  // frames as needed.
  void read_item(void* dst, std::size_t n);
  // Passes over what the record holds after the last item read, leaving the file
  // at the start of the next record. Nothing of the skipped part is checked.
  void end_record();

  // Typed items, decoded from their little-endian images.
  std::int32_t read_int32();
  double read_double();
  template <std::size_t N>
  void read_text(Text<N>& text) {
    read_item(text.data(), N);
  }
  // A per-cell array of doubles (kGridCells values, column fastest), read as one
  // block straight into the grid.
  void read_grid(Grid<double>& grid);

 private:
  void begin_frame();

  Channel* channel_;
  std::uint64_t frame_left_ = 0;  // up to 2^31 for a leading length of -2^31
  bool continues_ = false;
};

// Connects the file to the channel for binary reading, in the default open mode:
// positioned at its start, a missing file created empty.
BinaryRecordReader open_binary(ProgramFrame& frame, int statement, int unit, std::string_view name);

// Decoding of little-endian images.
inline std::int32_t decode_int32_le(const unsigned char* b) {
  std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                    static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return static_cast<std::int32_t>(u);
}
inline double decode_double_le(const unsigned char* b) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  return std::bit_cast<double>(u);
}

}  // namespace common
