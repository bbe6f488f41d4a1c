/*
 * Turns the point table and the arrays of one time step into the text records of the hydrograph
 * file. point_values picks one number per point by the point's type, and write_hydrograph_line
 * prints that array with the same nhyd. The point table has to be filled before the header or a
 * value is asked for.
 */
#include "results/hydrograph.h"

#include <span>

#include "common/fault.h"
#include "common/record_format.h"
#include "results/statements.h"

namespace results {

void write_hydrograph_header(common::Channel& out, const PointTable& points, std::int32_t nhyd) {
  constexpr common::FormatView kHeaderFormat = common::fixed_format<"(a18,2a24,20a24)">;
  // Each point's heading is its type, "_" and its label: 23 characters.
  std::array<common::Text<23>, kMaxPoints> headings;
  std::array<common::ItemValue, 3 + kMaxPoints> values{
      common::ItemValue(" year mo kper kstp"), common::ItemValue("PERTIM"), common::ItemValue("TOTIM")};
  // Both arrays have room for kMaxPoints headings, so a count of 25 would fill 20 and stop.
  const int n = nhyd < kMaxPoints ? nhyd : kMaxPoints;
  for (int i = 0; i < n; ++i) {
    char* h = headings[i].data();
    h[0] = points.arr[i].c[0];
    h[1] = points.arr[i].c[1];
    h[2] = '_';
    for (int k = 0; k < 20; ++k) h[3 + k] = points.hydlbl[i].c[k];
    values[3 + i] = common::ItemValue(headings[i]);
  }
  common::write_formatted_values(out, stmt::kWriteHydrographHeader, kHeaderFormat,
                                 std::span<const common::ItemValue>(values.data(), 3 + n));
}

PointValues point_values(const PointTable& p, std::int32_t nhyd, const TimeStep& step) {
  PointValues hydval{};
  for (int i = 0; i < nhyd; ++i) {
    const std::string_view type = p.arr[i].view();
    if (type == "HD") {
      hydval[i] = step.heads.at(stmt::kHeadPointValue, p.hydcol[i], p.hydrow[i]);
    } else if (type == "SI") {
      // hydseg counts table rows from 1, so row 1 is entry 0; the check comes before the
      // subtraction is used as an index.
      common::check_bounds(stmt::kInflowPointValue, "fis", 1, p.hydseg[i], 1, kReaches);
      hydval[i] = step.reaches.fis[p.hydseg[i] - 1] / common::kSecondsPerDay;
    } else {
      // SO needs no test of its own, because read_point ends the run on a type other than HD, SI
      // or SO.
      common::check_bounds(stmt::kOutflowPointValue, "fos", 1, p.hydseg[i], 1, kReaches);
      hydval[i] = step.reaches.fos[p.hydseg[i] - 1] / common::kSecondsPerDay;
    }
  }
  return hydval;
}

void write_hydrograph_line(common::Channel& out, std::int32_t iyr, std::int32_t imo, const TimeLabels& labels,
                           const PointValues& hydval, std::int32_t nhyd) {
  // The four integers take 5 + 3 + 5 + 5 = 18 columns, the width of the header's first item, and
  // each real takes 24, so headings and values line up.
  constexpr common::FormatView kLineFormat = common::fixed_format<"(i5,i3,2i5,2g24.8,20g24.8)">;
  common::write_formatted(out, stmt::kWriteHydrographLine, kLineFormat, iyr, imo, labels.kper, labels.kstp,
                          labels.PERTIM, labels.TOTIM,
                          std::span<const double>(hydval.data(), static_cast<std::size_t>(nhyd)));
}

}  // namespace results
