#pragma once
// The hydrograph file: a header line naming the points, then one line per time
// step with the time labels and the value of every point.

#include "common/channel.h"
#include "results/results_state.h"

namespace results {

// " year mo kper kstp", PERTIM, TOTIM and one heading per point.
void write_hydrograph_header(common::Channel& out, const ResultsState& s);

// hydval of points 1 to nhyd from the step's heads and reach table; an index
// outside its array ends the run with the bounds fault of that array.
void compute_point_values(ResultsState& s);

// One time-step line: year, month, kper, kstp, PERTIM, TOTIM and the point values.
void write_hydrograph_line(common::Channel& out, const ResultsState& s);

}  // namespace results
