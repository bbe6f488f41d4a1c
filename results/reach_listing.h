#pragma once
// The model stream-reach listing: per time step 8 header lines, then one line of
// 16 values for each of the 5705 reaches.

#include "common/channel.h"
#include "results/time_step.h"

namespace results {

// Reads one time step into the reach table. With an echo channel, each header line
// is written to it as it is read.
void read_reach_listing_step(common::Channel& listing, common::Channel* echo, ReachTable& r);

}  // namespace results
