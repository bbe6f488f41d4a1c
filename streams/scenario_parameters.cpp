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
  if (s.numaug > 0) {
    read_free_format(in, stmt::kReadMonaug, std::span<std::int32_t>(s.monaug));
    read_free_format(in, stmt::kReadAugflow, std::span<float>(s.augflow));
    read_free_format(in, stmt::kReadSegaug, s.segaug);
    common::check_bounds(stmt::kCheckSegaug, "iaug", 1, s.segaug, 1, kReaches);
  }
  frame.close(stmt::kCloseParameterFile, 1);
}

void write_parameter_echo(common::ProgramFrame& frame, const StreamScenario& s) {
  common::Channel& con = frame.console();
  constexpr common::FormatView kMonaugEchoFormat = common::fixed_format<"(1x,a12,1x,12i2)">;
  constexpr common::FormatView kAugflowEchoFormat = common::fixed_format<"(10f8.2)">;
  common::write_free_format(con, stmt::kEchoCounts, "numseg = ", s.numseg, " nper = ", s.nper);
  const std::string scenario = ": " + std::string(s.scenario_name.trimmed());
  common::write_free_format(con, stmt::kEchoScenario, "Scenario ", s.scenario_number, scenario);
  common::write_free_format(con, stmt::kEchoNumaug, "numaug=", s.numaug, " segaug=", s.segaug);
  common::write_formatted(con, stmt::kEchoMonaug, kMonaugEchoFormat, "monaug = ",
                          std::span<const std::int32_t>(s.monaug));
  common::write_free_format(con, stmt::kEchoAugflowTitle, "augflow (cfs) 1939-2007:");
  common::write_formatted(con, stmt::kEchoAugflow, kAugflowEchoFormat,
                          std::span<const float>(s.augflow));
}

}  // namespace streams
