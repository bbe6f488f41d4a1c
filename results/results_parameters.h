#pragma once
// The results parameter file: case name, budget switch, mask name, years and the
// hydrograph points, with their console lines, and the opens of the model files
// and of the hydrograph file in their fixed order.

#include <string_view>

#include "common/program_frame.h"
#include "common/text.h"
#include "results/results_state.h"

namespace results {

// The case name less its trailing blanks followed by the extension, cut to 80.
common::Text<80> model_file_name(const common::Text<80>& case_name, std::string_view extension);

// Reads records 1 to 5 and the point lines from channel 1, opens the listing, the
// budget files, the head file and the hydrograph file (writing its header line) as
// the run needs them, and closes channel 1. A point of unknown type ends the run
// with its handled-failure line.
void read_results_parameters(common::ProgramFrame& frame, ResultsState& s);

}  // namespace results
