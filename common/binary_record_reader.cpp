#include "common/binary_record_reader.h"

#include <string>

#include "common/fault.h"

namespace common {

namespace {
constexpr std::uint64_t kLengthBytes = 4;
}  // namespace

void BinaryRecordReader::fault(int statement, std::string_view cause) const {
  raise_fault(statement, *channel_, std::string(cause));
}

void BinaryRecordReader::begin_frame(int statement) {
  unsigned char b[kLengthBytes];
  std::size_t got = channel_->read_bytes(statement, b, kLengthBytes);
  if (got == 0) fault(statement, kBinaryEndOfFile);
  if (got < kLengthBytes) fault(statement, kBinaryCorruptFile);
  // Widened before the negation: -(-2^31) does not fit 32 bits.
  std::int64_t length = decode_int32_le(b);
  continues_ = length < 0;
  frame_left_ = static_cast<std::uint64_t>(continues_ ? -length : length);
}

void BinaryRecordReader::begin_record(int statement) { begin_frame(statement); }

void BinaryRecordReader::read_item(int statement, void* dst, std::size_t n) {
  char* out = static_cast<char*>(dst);
  while (n > 0) {
    if (frame_left_ == 0) {
      if (!continues_) fault(statement, kBinaryPastEndOfRecord);
      channel_->skip_bytes(statement, kLengthBytes);  // the frame's trailing length, never looked at
      begin_frame(statement);
      continue;
    }
    std::size_t take = n < frame_left_ ? n : static_cast<std::size_t>(frame_left_);
    std::size_t got = channel_->read_bytes(statement, out, take);
    frame_left_ -= got;
    if (got < take) fault(statement, kBinaryStructureCorrupted);
    out += got;
    n -= got;
  }
}

void BinaryRecordReader::end_record(int statement) {
  channel_->skip_bytes(statement, frame_left_ + kLengthBytes);
  while (continues_) {
    begin_frame(statement);
    channel_->skip_bytes(statement, frame_left_ + kLengthBytes);
  }
  frame_left_ = 0;
}

std::int32_t BinaryRecordReader::read_int32(int statement) {
  unsigned char b[4];
  read_item(statement, b, sizeof b);
  return decode_int32_le(b);
}

double BinaryRecordReader::read_double(int statement) {
  unsigned char b[8];
  read_item(statement, b, sizeof b);
  return decode_double_le(b);
}

void BinaryRecordReader::read_grid(int statement, Grid<double>& grid) {
  read_item(statement, grid.data(), Grid<double>::byte_size());
  if constexpr (std::endian::native == std::endian::big) {
    unsigned char* p = reinterpret_cast<unsigned char*>(grid.data());
    for (std::size_t i = 0; i < Grid<double>::size(); ++i, p += 8) grid.data()[i] = decode_double_le(p);
  }
}

BinaryRecordReader open_binary(ProgramFrame& frame, int statement, int unit, std::string_view name) {
  return BinaryRecordReader(frame.open(statement, unit, name, OpenMode::Default, Use::Input, RecordKind::Binary));
}

}  // namespace common
