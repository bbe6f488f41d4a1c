#pragma once
// Layouts of the model's text files that the example generator and the tests'
// fixtures both write: the zone mask and the yearly schedules of the parameter
// files.

#include <string>

#include "common/model_facts.h"

namespace model_text {

// The zone mask: a line of one-digit codes per row, code(column, row), row 1 first.
template <class Code>
std::string zone_mask(Code code) {
  std::string s;
  s.reserve(static_cast<std::size_t>(common::kGridColumns + 1) * common::kGridRows);
  for (int row = 1; row <= common::kGridRows; ++row) {
    for (int col = 1; col <= common::kGridColumns; ++col) s += static_cast<char>('0' + code(col, row));
    s += '\n';
  }
  return s;
}

// A yearly schedule: one value per calendar year, 1939 first, ten to a line.
// Calls put(year, ends_line) for each year in turn.
template <class Put>
void for_each_schedule_year(Put put) {
  for (int year = common::kFirstYear; year <= common::kLastYear; ++year)
    put(year, (year - common::kFirstYear) % 10 == 9);
}

}  // namespace model_text
