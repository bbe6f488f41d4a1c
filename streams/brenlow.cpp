#include "streams/brenlow.h"

#include <memory>

#include "streams/scenario_parameters.h"
#include "streams/stream_names.h"
#include "streams/stream_routing_rewrite.h"
#include "streams/stream_scenario.h"

namespace streams {

void run_brenlow(common::ProgramFrame& frame) {
  // The stream-name table alone is a third of a megabyte: keep it off the stack.
  auto s = std::make_unique<StreamScenario>();
  read_scenario_parameters(frame, *s);
  write_parameter_echo(frame, *s);
  read_stream_names(frame, *s);
  open_stream_routing_files(frame, *s);
  copy_stream_network(frame, *s);
  rewrite_stress_periods(frame, *s);
  close_stream_routing_files(frame);
}

}  // namespace streams
