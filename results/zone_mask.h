#pragma once
// The zone mask: 180 lines of 335 one-digit zone codes, line r being row r and
// character c column c, read into ibound.

#include "common/program_frame.h"
#include "results/results_state.h"

namespace results {

// Opens the mask on channel 22, reads its 180 rows and closes it.
void read_zone_mask(common::ProgramFrame& frame, ResultsState& s);

}  // namespace results
