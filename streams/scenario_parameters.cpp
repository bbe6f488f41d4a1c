/*
 * Reads the scenario's parameters in the fixed order of their file and echoes them to the console.
 * The read returns a complete ScenarioParameters by value, and the echo only formats it, so it can
 * run after the file is closed. Both work through the frame's channels, and each statement passes
 * its own number for fault reports.
 */
#include "streams/scenario_parameters.h"

#include <span>
#include <string>

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "streams/statements.h"

namespace streams {

using common::read_free_format;

ScenarioParameters read_scenario_parameters(common::ProgramFrame& frame) {
  common::Channel& in = frame.channel(1);
  // Fresh: with augmentation off the schedule and `segaug` stay zero, so that the
  // echo shows an empty schedule and no period is augmented.
  ScenarioParameters p;
  read_free_format(in, stmt::kReadModelInputName, p.model_input_name);
  read_free_format(in, stmt::kReadScenarioOutputName, p.scenario_output_name);
  read_free_format(in, stmt::kReadStreamNameFileName, p.stream_name_file);
  read_free_format(in, stmt::kReadCounts, p.numseg, p.nper);
  read_free_format(in, stmt::kReadScenario, p.scenario_number, p.scenario_name);
  read_free_format(in, stmt::kReadNumaug, p.numaug);
  // With numaug at 0 or below, the three augmentation items are not read at all, and segaug may
  // stay 0, which the bounds check below would reject.
  if (p.numaug > 0) {
    read_free_format(in, stmt::kReadMonaug, std::span<std::int32_t>(p.monaug));
    read_free_format(in, stmt::kReadAugflow, std::span<float>(p.augflow));
    read_free_format(in, stmt::kReadSegaug, p.segaug);
    common::check_bounds(stmt::kCheckSegaug, "iaug", 1, p.segaug, 1, kReaches);
  }
  // Frees channel 1, on which read_stream_names opens its own file next.
  frame.close(stmt::kCloseParameterFile, 1);
  return p;
}

void write_parameter_echo(common::ProgramFrame& frame, const ScenarioParameters& p) {
  common::Channel& con = frame.console();
  constexpr common::FormatView kMonaugEchoFormat = common::fixed_format<"(1x,a12,1x,12i2)">;
  // Ten values fill a line, so the 69 years from 1939 to 2007 take six full lines and one of nine
  // values.
  constexpr common::FormatView kAugflowEchoFormat = common::fixed_format<"(10f8.2)">;
  common::write_free_format(con, stmt::kEchoCounts, "numseg = ", p.numseg, " nper = ", p.nper);
  // Joined into one item after trimming, so that the padding of the 128-character name stays off
  // the console; a name of dry is passed as ": dry".
  const std::string scenario = ": " + std::string(p.scenario_name.trimmed());
  common::write_free_format(con, stmt::kEchoScenario, "Scenario ", p.scenario_number, scenario);
  common::write_free_format(con, stmt::kEchoNumaug, "numaug=", p.numaug, " segaug=", p.segaug);
  common::write_formatted(con, stmt::kEchoMonaug, kMonaugEchoFormat, "monaug = ",
                          std::span<const std::int32_t>(p.monaug));
  common::write_free_format(con, stmt::kEchoAugflowTitle, "augflow (cfs) 1939-2007:");
  common::write_formatted(con, stmt::kEchoAugflow, kAugflowEchoFormat,
                          std::span<const float>(p.augflow));
}

}  // namespace streams
