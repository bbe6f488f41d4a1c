#pragma once
// The time-step driver: year by year from iyr1 to iyr2, month by month (December
// only in 1939), three steps a month; each step read from every open model file in
// a fixed order, then the hydrograph line and the zone budget.

#include "common/program_frame.h"
#include "results/results_state.h"

namespace results {

// Runs every time step of the years asked for.
void run_time_steps(common::ProgramFrame& frame, ResultsState& s);

// Closes the files the run left open, in their fixed order.
void close_model_files(common::ProgramFrame& frame, ResultsState& s);

}  // namespace results
