#pragma once
// Builds binary model record files for fixtures: little-endian images of
// integers and doubles, and records framed by their data length before and after.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string int32_image(std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(u >> (8 * i) & 0xff);
  return s;
}

inline std::string bits_image(std::uint64_t u) {
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(u >> (8 * i) & 0xff);
  return s;
}

inline std::string double_image(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return bits_image(u);
}

// One frame: leading length (negated when the record continues), data, trailing length.
inline std::string frame(std::string_view data, bool continues = false) {
  std::int32_t n = static_cast<std::int32_t>(data.size());
  return int32_image(continues ? -n : n) + std::string(data) + int32_image(n);
}

// A record in one frame.
inline std::string record(std::string_view data) { return frame(data); }

// A record split into frames of the given data sizes; the sizes must add up to
// the data's size.
inline std::string record_in_frames(std::string_view data, std::initializer_list<std::size_t> sizes) {
  std::string out;
  std::size_t at = 0, i = 0;
  for (std::size_t n : sizes) {
    ++i;
    out += frame(data.substr(at, n), i < sizes.size());
    at += n;
  }
  if (at != data.size()) throw std::logic_error("frame sizes do not add up to the record");
  return out;
}

// The 16 characters of a header's text, blank-padded or cut.
inline std::string text16(std::string_view s) {
  std::string t(s.substr(0, s.size() < 16 ? s.size() : 16));
  t.resize(16, ' ');
  return t;
}

// Data of a budget header record (36 bytes).
inline std::string budget_header(std::int32_t kstp, std::int32_t kper, std::string_view text,
                                 std::int32_t ncol = 335, std::int32_t nrow = 180,
                                 std::int32_t nlay = 1) {
  return int32_image(kstp) + int32_image(kper) + text16(text) + int32_image(ncol) +
         int32_image(nrow) + int32_image(nlay);
}

// Data of a head header record (52 bytes).
inline std::string head_header(std::int32_t kstp, std::int32_t kper, double pertim, double totim,
                               std::string_view text = "            HEAD", std::int32_t ncol = 335,
                               std::int32_t nrow = 180, std::int32_t ilay = 1) {
  return int32_image(kstp) + int32_image(kper) + double_image(pertim) + double_image(totim) +
         text16(text) + int32_image(ncol) + int32_image(nrow) + int32_image(ilay);
}

// Data of a per-cell array of doubles (335 x 180, column fastest): value(column, row).
template <class F>
std::string grid_image(F value) {
  std::string s;
  s.reserve(335 * 180 * 8);
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col) s += double_image(value(col, row));
  return s;
}

}  // namespace testing_support
