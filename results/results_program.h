#pragma once
// The run of Pelmark and Pelvarro after the start-up: parameters, zone mask,
// annual budget summary, the time-step loop, the closes.

#include "common/program_frame.h"
#include "results/results_state.h"

namespace results {

// Start-up of Pelmark and Pelvarro.
inline constexpr common::StartupProfile kStartupProfile{"Usage: Pelmark <parameter file>", 256, true};

void run_results(common::ProgramFrame& frame, Variant variant);

}  // namespace results
