/*
 * Reads records stored as frames, each with a 4-byte length before and after its data, where a
 * negative leading length means that the record goes on in another frame. begin_record opens the
 * first frame, the read calls consume data across frame borders, and end_record moves past
 * whatever is left. They share the count of unread bytes in the current frame and the flag for a
 * following one.
 */
#include "common/binary_record_reader.h"

#include <string>

#include "common/fault.h"

namespace common {

namespace {
constexpr std::uint64_t kLengthBytes = 4;
}  // namespace

void BinaryRecordReader::begin_frame() {
  unsigned char b[kLengthBytes];
  const std::size_t got = channel_->input().read_bytes(b, kLengthBytes);
  // No bytes at all is the end of the file; one to three bytes are a broken length.
  if (got == 0) channel_->fault(std::string(kBinaryEndOfFile));
  if (got < kLengthBytes) channel_->fault(std::string(kBinaryCorruptFile));
  // Widened before the negation: -(-2^31) does not fit 32 bits.
  std::int64_t length = decode_int32_le(b);
  continues_ = length < 0;
  frame_left_ = static_cast<std::uint64_t>(continues_ ? -length : length);
}

void BinaryRecordReader::begin_record(int statement) {
  channel_->set_statement(statement);
  begin_frame();
}

// An item may straddle frames: with 3 bytes left, an 8-byte double takes those 3, skips the
// trailing length, opens the next frame and takes the other 5.
void BinaryRecordReader::read_item(void* dst, std::size_t n) {
  char* out = static_cast<char*>(dst);
  InputBuffer& in = channel_->input();
  while (n > 0) {
    if (frame_left_ == 0) {
      if (!continues_) channel_->fault(std::string(kBinaryPastEndOfRecord));
      in.skip_bytes(kLengthBytes);  // the frame's trailing length, never looked at
      begin_frame();
      continue;
    }
    std::size_t take = n < frame_left_ ? n : static_cast<std::size_t>(frame_left_);
    std::size_t got = in.read_bytes(out, take);
    frame_left_ -= got;
    if (got < take) channel_->fault(std::string(kBinaryStructureCorrupted));
    out += got;
    n -= got;
  }
}

void BinaryRecordReader::end_record() {
  InputBuffer& in = channel_->input();
  // Skips unread data and the trailing length together: after 8 of 24 bytes, 16 + 4 = 20.
  in.skip_bytes(frame_left_ + kLengthBytes);
  while (continues_) {
    begin_frame();
    in.skip_bytes(frame_left_ + kLengthBytes);
  }
  // With no bytes left and no following frame, a read before the next begin_record faults as past
  // the end of the record.
  frame_left_ = 0;
}

std::int32_t BinaryRecordReader::read_int32() {
  unsigned char b[4];
  read_item(b, sizeof b);
  return decode_int32_le(b);
}

double BinaryRecordReader::read_double() {
  unsigned char b[8];
  read_item(b, sizeof b);
  return decode_double_le(b);
}

// Fills the grid's storage in one read; only a big-endian machine then has to convert each value
// in place.
void BinaryRecordReader::read_grid(Grid<double>& grid) {
  read_item(grid.data(), Grid<double>::byte_size());
  if constexpr (std::endian::native == std::endian::big) {
    unsigned char* p = reinterpret_cast<unsigned char*>(grid.data());
    for (std::size_t i = 0; i < Grid<double>::size(); ++i, p += 8) grid.data()[i] = decode_double_le(p);
  }
}

BinaryRecordReader open_binary(ProgramFrame& frame, int statement, int unit, std::string_view name) {
  return BinaryRecordReader(frame.open(statement, unit, name, OpenMode::Default, Use::Input, RecordKind::Binary));
}

}  // namespace common
