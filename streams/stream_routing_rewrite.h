#pragma once
// The rewrite of the model stream-routing input into the scenario's: opening
// lines, item 1 and the reach records with their stream names, then every stress
// period with its month/year label, copied segment blocks and, in an augmented
// period, the augmented block with its console log line.

#include "common/program_frame.h"
#include "streams/stream_scenario.h"

namespace streams {

// Channel 1: the model stream-routing input; channel 2: the scenario's.
void open_stream_routing_files(common::ProgramFrame& frame, const StreamScenario& s);

// The two opening lines, item 1 and the reach records, to the output (the
// opening lines and item 1 also to the console).
void copy_stream_network(common::ProgramFrame& frame, StreamScenario& s);

// Stress periods 1 to `nper`. A failed step back in an augmented block ends the
// run here as a handled failure.
void rewrite_stress_periods(common::ProgramFrame& frame, StreamScenario& s);

void close_stream_routing_files(common::ProgramFrame& frame);

}  // namespace streams
