#pragma once
// The stream-scenario parameter file and its console echo.

#include "common/program_frame.h"
#include "streams/stream_scenario.h"

namespace streams {

// Reads the parameters from channel 1 (the parameter file as the start-up left
// it), checks `segaug` when augmentation is on, and closes channel 1.
void read_scenario_parameters(common::ProgramFrame& frame, StreamScenario& s);

// The six echo lines of the parameters on the console.
void write_parameter_echo(common::ProgramFrame& frame, const StreamScenario& s);

}  // namespace streams
