/*
 * Runs the phases of a scenario in an order that channel 1 dictates: the parameter file is closed
 * before the stream-name file takes the channel, and that one before the model input does.
 */
#include "streams/brenlow.h"

#include <memory>

#include "streams/scenario_parameters.h"
#include "streams/stream_names.h"
#include "streams/stream_routing_rewrite.h"

namespace streams {

void run_brenlow(common::ProgramFrame& frame) {
  const ScenarioParameters params = read_scenario_parameters(frame);
  write_parameter_echo(frame, params);
  const std::unique_ptr<const StreamNames> names = read_stream_names(frame, params);
  const StreamRoutingFiles files = open_stream_routing_files(frame, params);
  StreamRecords records;
  copy_stream_network(frame, files, *names, records);
  rewrite_stress_periods(frame, files, params, *names, records);
  close_stream_routing_files(frame);
}

}  // namespace streams
