#pragma once
// Brenlow, the stream-inflow scenario builder: everything after the start-up.

#include "common/program_frame.h"

namespace streams {

// Start-up of Brenlow: its error line does not name the file.
inline constexpr common::StartupProfile kStartupProfile{"Usage: Caskeline <parameter file>", 128, false};

// The run, phase by phase; channel 1 holds the parameter file on entry.
void run_brenlow(common::ProgramFrame& frame);

}  // namespace streams
