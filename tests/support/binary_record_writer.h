#pragma once
// Binary model record files for fixtures, as strings: little-endian images of
// integers and doubles, header records, per-cell arrays, and records framed by
// their data length before and after. The bytes come from the record images the
// example generator writes its model files with.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/model_facts.h"
#include "tools/model_records.h"

namespace testing_support {

inline std::string int32_image(std::int32_t v) {
  std::string s(4, '\0');
  model_records::put_int32(s.data(), v);
  return s;
}

inline std::string bits_image(std::uint64_t u) {
  std::string s(8, '\0');
  model_records::put_bits(s.data(), u);
  return s;
}

inline std::string double_image(double v) {
  std::string s(8, '\0');
  model_records::put_double(s.data(), v);
  return s;
}

// One frame: leading length (negated when the record continues), data, trailing length.
inline std::string frame(std::string_view data, bool continues = false) {
  std::string s;
  model_records::frame(s, data, continues);
  return s;
}

// A record in one frame.
inline std::string record(std::string_view data) { return frame(data); }

// A record split into frames of the given data sizes; the sizes must add up to
// the data's size.
inline std::string record_in_frames(std::string_view data, std::initializer_list<std::size_t> sizes) {
  std::string s;
  model_records::frames(s, data, sizes);
  return s;
}

// The 16 characters of a header's text, blank-padded or cut.
inline std::string text16(std::string_view s) {
  return std::string(model_records::Header().text(s).data());
}

// Data of a budget header record (36 bytes).
inline std::string budget_header(std::int32_t kstp, std::int32_t kper, std::string_view text,
                                 std::int32_t ncol = common::kGridColumns,
                                 std::int32_t nrow = common::kGridRows, std::int32_t nlay = 1) {
  return std::string(model_records::budget_header(kstp, kper, text, ncol, nrow, nlay).data());
}

// Data of a head header record (52 bytes).
inline std::string head_header(std::int32_t kstp, std::int32_t kper, double pertim, double totim,
                               std::string_view text = "            HEAD",
                               std::int32_t ncol = common::kGridColumns,
                               std::int32_t nrow = common::kGridRows, std::int32_t ilay = 1) {
  return std::string(model_records::head_header(kstp, kper, pertim, totim, text, ncol, nrow, ilay).data());
}

// Data of a per-cell array of doubles (335 x 180, column fastest): value(column, row).
template <class F>
std::string grid_image(F value) {
  return model_records::grid_image(value);
}

}  // namespace testing_support
