#pragma once
// Everything Brenlow holds for its run: the stream-scenario parameters with the
// augmentation schedule, the stream-name table and the state of the stress period
// being rewritten. One object lives for the whole run; the phases below fill and
// use it in run order.

#include <array>
#include <cstdint>

#include "common/calendar.h"
#include "common/text.h"

namespace streams {

// The model's stream network: the per-reach tables hold this many entries.
inline constexpr int kReaches = 5705;
// The augmentation schedule's years.
inline constexpr int kFirstYear = 1939;
inline constexpr int kLastYear = 2007;
inline constexpr int kYears = kLastYear - kFirstYear + 1;
inline constexpr int kMonths = 12;
// Seconds per day, as the single-precision factor of the cubic-feet-per-day rate.
inline constexpr float kSecondsPerDay = 86400.0f;
// A year's flow must lie above this, compared in single precision.
inline constexpr float kFlowThreshold = 1.0e-6f;

// A stream name as the name lines give it.
using StreamName = common::Text<60>;

struct StreamScenario {
  // ---- Parameter file; read once, read-only afterwards.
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

  // ---- Stream-name file: entry 1 at [0].
  std::array<StreamName, kReaches> chstrm;

  // ---- The stress period being rewritten.
  common::Calendar calendar;  // month `imo` and year `iyr` of the period
  common::Text<7> label;
  bool augmented = false;
  float qaug = 0.0f;  // cubic feet per day added to the augmented block's FLOW
};

}  // namespace streams
