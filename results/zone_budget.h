#pragma once
// The zone budget: the cell-by-cell and stream-reach terms of the cells of zone 1
// summed in acre-feet over each calendar year, one line a year in the annual
// budget summary.

#include "common/channel.h"
#include "common/program_frame.h"
#include "results/results_state.h"

namespace results {

// Budget switch on: names the summary on the console, opens it emptied on channel
// 31 and writes its header line. Nothing with the switch off.
void open_budget_summary(common::ProgramFrame& frame, ResultsState& s);

// Lists the cells of zone 1 once the mask is read.
void list_zone1_cells(ResultsState& s);

// The twelve sums back to 0.0.
void start_of_year(ResultsState& s);

// Adds one time step: the cell pass, then the reach pass. A reach whose cell lies
// outside the grid ends the run with the bounds fault of ibound.
void add_time_step(ResultsState& s);

// Reverses the sign of the face sums and writes the year line.
void end_of_year(common::Channel& summary, ResultsState& s);

}  // namespace results
