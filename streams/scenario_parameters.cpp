/*
 * Reads the scenario parameters in the fixed order of their file, then shows them on the console
 * from the same state. The augmentation schedule is read only when it is switched on, but the echo
 * prints it either way. Reading must come first, since the echo only prints what the state holds.
 */
#include "streams/scenario_parameters.h"

#include <span>
#include <string>

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "streams/statements.h"
#include "streams/stream_formats.h"

namespace streams {

using common::read_free_format;

void read_scenario_parameters(common::ProgramFrame& frame, StreamScenario& s) {
  common::Channel& in = frame.channel(1);
  read_free_format(in, stmt::kReadModelInputName, s.model_input_name);
  read_free_format(in, stmt::kReadScenarioOutputName, s.scenario_output_name);
  read_free_format(in, stmt::kReadStreamNameFileName, s.stream_name_file);
  read_free_format(in, stmt::kReadCounts, s.numseg, s.nper);
  read_free_format(in, stmt::kReadScenario, s.scenario_number, s.scenario_name);
  read_free_format(in, stmt::kReadNumaug, s.numaug);

  // Cleared whatever numaug holds, so that with augmentation off the echo shows
  // an empty schedule and no period is augmented.
  s.monaug.fill(0);
  s.augflow.fill(0.0f);
  s.segaug = 0;
  // With numaug at 0 or below, the three schedule reads are skipped, whatever the file still
  // holds.
  if (s.numaug > 0) {
    read_free_format(in, stmt::kReadMonaug, std::span<std::int32_t>(s.monaug));
    read_free_format(in, stmt::kReadAugflow, std::span<float>(s.augflow));
    read_free_format(in, stmt::kReadSegaug, s.segaug);
    // Checked at input, so a value out of range faults before the routing files are opened. With
    // augmentation off, segaug stays 0, outside the range, and goes unchecked.
    common::check_bounds(stmt::kCheckSegaug, "iaug", 1, s.segaug, 1, kReaches);
  }
  // Channel 1 serves again for the stream-name file and the model input, so it is released here.
  frame.close(stmt::kCloseParameterFile, 1);
}

void write_parameter_echo(common::ProgramFrame& frame, const StreamScenario& s) {
  common::Channel& con = frame.console();
  const StreamFormats& f = formats();
  common::write_free_format(con, stmt::kEchoCounts, "numseg = ", s.numseg, " nper = ", s.nper);
  // Joined into one item from the trimmed name, which keeps the padding blanks off the line.
  const std::string scenario = ": " + std::string(s.scenario_name.trimmed());
  common::write_free_format(con, stmt::kEchoScenario, "Scenario ", s.scenario_number, scenario);
  common::write_free_format(con, stmt::kEchoNumaug, "numaug=", s.numaug, " segaug=", s.segaug);
  common::write_formatted(con, stmt::kEchoMonaug, f.monaug_echo, "monaug = ",
                          std::span<const std::int32_t>(s.monaug));
  common::write_free_format(con, stmt::kEchoAugflowTitle, "augflow (cfs) 1939-2007:");
  common::write_formatted(con, stmt::kEchoAugflow, f.augflow_echo,
                          std::span<const float>(s.augflow));
}

}  // namespace streams
