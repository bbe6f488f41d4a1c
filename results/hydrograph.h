#pragma once
// The hydrograph file: a header line naming the points, then one line per time
// step with the time labels and the value of every point.

#include <array>
#include <cstdint>

#include "common/channel.h"
#include "results/results_parameters.h"
#include "results/time_step.h"
#include "results/variant.h"

namespace results {

// hydval: the point values of one time step, entry i - 1 for point i.
using PointValues = std::array<double, kMaxPoints>;

// " year mo kper kstp", PERTIM, TOTIM and one heading per point.
void write_hydrograph_header(common::Channel& out, const PointTable& points, std::int32_t nhyd);

// hydval of points 1 to nhyd from the step's heads and reach table; an index
// outside its array ends the run with the bounds fault of that array.
PointValues point_values(const PointTable& points, std::int32_t nhyd, const TimeStep& step);

// One time-step line: year, month, kper, kstp, PERTIM, TOTIM and the point values.
void write_hydrograph_line(common::Channel& out, std::int32_t iyr, std::int32_t imo, const TimeLabels& labels,
                           const PointValues& hydval, std::int32_t nhyd);

}  // namespace results
