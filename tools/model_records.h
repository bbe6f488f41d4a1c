#pragma once
// The binary records of the model's output files as bytes: little-endian
// integers and doubles on any host, the head and budget header records, per-cell
// arrays, and frames (a record's data between its length before and after it;
// a long record may come in several frames). The example generator writes its
// model files with these, and the tests, the benchmarks and the fuzz targets
// build their binary fixtures with them.
//
// Frames go to any `out` with append(const char*, std::size_t): a std::string,
// or the example generator's file writer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/model_facts.h"

namespace model_records {

inline void put_int32(char* out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(u >> (8 * i) & 0xff);
}

inline void put_bits(char* out, std::uint64_t u) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(u >> (8 * i) & 0xff);
}

inline void put_double(char* out, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  put_bits(out, u);
}

inline constexpr std::size_t kTextBytes = 16;
inline constexpr std::size_t kBudgetHeaderBytes = 36;
inline constexpr std::size_t kHeadHeaderBytes = 52;
inline constexpr std::size_t kGridBytes = common::kGridCells * sizeof(double);

// The data of a header record, built field by field.
class Header {
 public:
  Header& int32(std::int32_t v) {
    put_int32(room(4), v);
    return *this;
  }
  Header& real(double v) {
    put_double(room(8), v);
    return *this;
  }
  // The 16 characters of a header's text, blank-padded or cut.
  Header& text(std::string_view s) {
    char* p = room(kTextBytes);
    const std::size_t n = s.size() < kTextBytes ? s.size() : kTextBytes;
    std::memcpy(p, s.data(), n);
    std::memset(p + n, ' ', kTextBytes - n);
    return *this;
  }
  std::string_view data() const { return {bytes_, size_}; }

 private:
  char* room(std::size_t n) {
    if (size_ + n > sizeof bytes_) throw std::logic_error("header record too long");
    char* p = bytes_ + size_;
    size_ += n;
    return p;
  }
  char bytes_[kHeadHeaderBytes] = {};
  std::size_t size_ = 0;
};

// KSTP, KPER, the term's text, NCOL, NROW, NLAY (36 bytes).
inline Header budget_header(std::int32_t kstp, std::int32_t kper, std::string_view text,
                            std::int32_t ncol = common::kGridColumns,
                            std::int32_t nrow = common::kGridRows, std::int32_t nlay = 1) {
  Header h;
  h.int32(kstp).int32(kper).text(text).int32(ncol).int32(nrow).int32(nlay);
  return h;
}

// KSTP, KPER, PERTIM, TOTIM, the text, NCOL, NROW, ILAY (52 bytes).
inline Header head_header(std::int32_t kstp, std::int32_t kper, double pertim, double totim,
                          std::string_view text, std::int32_t ncol = common::kGridColumns,
                          std::int32_t nrow = common::kGridRows, std::int32_t ilay = 1) {
  Header h;
  h.int32(kstp).int32(kper).real(pertim).real(totim).text(text).int32(ncol).int32(nrow).int32(ilay);
  return h;
}

// A per-cell array of doubles, column fastest: value(column, row).
template <class F>
std::string grid_image(F value) {
  std::string s(kGridBytes, '\0');
  char* p = s.data();
  for (int row = 1; row <= common::kGridRows; ++row)
    for (int col = 1; col <= common::kGridColumns; ++col, p += 8) put_double(p, value(col, row));
  return s;
}

template <class Out>
void append_int32(Out& out, std::int32_t v) {
  char b[4];
  put_int32(b, v);
  out.append(b, 4);
}

// One frame: the data's length, the data, its length again. The leading length
// is negative when the record goes on in a next frame (`continues`), the
// trailing one when the record began in an earlier frame (`continued`), as
// writers of long records do; readers look at the leading length only.
template <class Out>
void frame(Out& out, std::string_view data, bool continues = false, bool continued = false) {
  const auto n = static_cast<std::int32_t>(data.size());
  append_int32(out, continues ? -n : n);
  out.append(data.data(), data.size());
  append_int32(out, continued ? -n : n);
}

// A record in frames of the given data sizes, which must add up to the data's size.
template <class Out>
void frames(Out& out, std::string_view data, std::initializer_list<std::size_t> sizes) {
  std::size_t at = 0, i = 0;
  for (std::size_t n : sizes) {
    if (n > data.size() - at) throw std::logic_error("frame sizes do not add up to the record");
    frame(out, data.substr(at, n), i + 1 < sizes.size(), i > 0);
    at += n;
    ++i;
  }
  if (at != data.size()) throw std::logic_error("frame sizes do not add up to the record");
}

}  // namespace model_records
