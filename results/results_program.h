#pragma once
// The run of Pelmark and Pelvarro after the start-up, phase by phase.

#include "common/program_frame.h"
#include "results/variant.h"

namespace results {

// Start-up of Pelmark and Pelvarro.
inline constexpr common::StartupProfile kStartupProfile{"Usage: Pelmark <parameter file>", 256, true};

void run_results(common::ProgramFrame& frame, const Variant& variant);

}  // namespace results
