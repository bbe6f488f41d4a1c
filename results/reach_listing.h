#pragma once
// The model stream-reach listing: per time step 8 header lines, then one line of
// 16 values for each of the 5705 reaches.

#include "common/channel.h"
#include "results/results_state.h"

namespace results {

// Reads one time step into the reach table. While the year is 1939 each header
// line is echoed on the console.
void read_reach_listing_step(common::Channel& listing, common::Channel& console, ResultsState& s);

}  // namespace results
