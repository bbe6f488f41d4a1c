#pragma once
// The rewrite of the model stream-routing input into the scenario's: opening
// lines, item 1 and the reach records with their stream names, then every stress
// period with its month/year label, copied segment blocks and, in an augmented
// period, the augmented block with its console log line.

#include <cstdint>

#include "common/program_frame.h"
#include "streams/scenario_parameters.h"
#include "streams/stream_names.h"

namespace streams {

// The values of the stream-routing input's records, named as its layout names
// them. They are the run's own variables, zero at its start: a read changes only
// the values it stores, so a null value or a slash keeps what the last record of
// the same kind gave, in this period or an earlier one.
struct StreamRecords {
  // Item 1 (CONST is `cnst`).
  std::int32_t nstrm = 0, nss = 0, nsfrpar = 0, nparseg = 0;
  float cnst = 0, dleak = 0;
  std::int32_t istcb1 = 0, istcb2 = 0;
  // A reach record.
  std::int32_t krch = 0, irch = 0, jrch = 0, iseg = 0, ireach = 0;
  float rchlen = 0;
  // Item 5 of a stress period.
  std::int32_t itmp = 0, irdflg = 0, iptflg = 0;
  // 6a of the augmented block, for both of its reads; FLOW keeps the augmented sum.
  std::int32_t nseg = 0, icalc = 0, outseg = 0, iupseg = 0, iprior = 0;
  float flow = 0, runoff = 0, etsw = 0, pptsw = 0;
  // 6b and 6c of the augmented block.
  float hcond1 = 0, thickm1 = 0, elevup = 0, width1 = 0, depth1 = 0;
  float hcond2 = 0, thickm2 = 0, elevdn = 0, width2 = 0, depth2 = 0;
};

// The model stream-routing input, read on channel 1, and the scenario's, written
// on channel 2.
struct StreamRoutingFiles {
  common::Channel& model_input;
  common::Channel& scenario_output;
};

// Opens channel 1, then channel 2, by the parameters' names.
StreamRoutingFiles open_stream_routing_files(common::ProgramFrame& frame,
                                             const ScenarioParameters& p);

// The two opening lines, item 1 and the reach records, to the output (the
// opening lines and item 1 also to the console).
void copy_stream_network(common::ProgramFrame& frame, const StreamRoutingFiles& files,
                         const StreamNames& names, StreamRecords& records);

// Stress periods 1 to `nper`, each with its label and augmentation decision. A
// failed step back in an augmented block ends the run here as a handled failure.
void rewrite_stress_periods(common::ProgramFrame& frame, const StreamRoutingFiles& files,
                            const ScenarioParameters& p, const StreamNames& names,
                            StreamRecords& records);

// Closes channel 1, then channel 2.
void close_stream_routing_files(common::ProgramFrame& frame);

}  // namespace streams
