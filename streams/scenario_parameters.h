#pragma once
// The stream-scenario parameter file and its console echo: the whole
// configuration of one run of Brenlow, set once by its read, only read afterwards.

#include <array>
#include <cstdint>

#include "common/model_facts.h"
#include "common/program_frame.h"
#include "common/text.h"

namespace streams {

using common::kFirstYear;
using common::kLastYear;
using common::kMonths;
using common::kReaches;
using common::kYears;

struct ScenarioParameters {
  common::Text<128> model_input_name;
  common::Text<128> scenario_output_name;
  common::Text<80> stream_name_file;
  std::int32_t numseg = 0;
  std::int32_t nper = 0;
  std::int32_t scenario_number = 0;
  common::Text<128> scenario_name;
  std::int32_t numaug = 0;
  std::array<std::int32_t, kMonths> monaug{};  // month 1 at [0]; exactly 1 = on
  std::array<float, kYears> augflow{};         // 1939 at [0]; cubic feet per second
  std::int32_t segaug = 0;                     // block position augmented in a period
};

// Reads the parameters from channel 1 (the parameter file as the start-up left
// it), checks `segaug` when augmentation is on, and closes channel 1.
ScenarioParameters read_scenario_parameters(common::ProgramFrame& frame);

// The six echo lines of the parameters on the console.
void write_parameter_echo(common::ProgramFrame& frame, const ScenarioParameters& p);

}  // namespace streams
