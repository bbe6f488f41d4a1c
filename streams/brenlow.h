#pragma once
// Brenlow, the stream-inflow scenario builder: everything after the start-up.

#include "common/program_frame.h"

namespace streams {

// The run, phase by phase; channel 1 holds the parameter file on entry.
void run_brenlow(common::ProgramFrame& frame);

}  // namespace streams
