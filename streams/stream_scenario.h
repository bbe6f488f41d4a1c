#pragma once
// Everything Brenlow holds for its run: the stream-scenario parameters with the
// augmentation schedule, the stream-name table, the values of the stream-routing
// input's records and the state of the stress period being rewritten. One object
// lives for the whole run; the phases below fill and use it in run order.

#include <array>
#include <cstdint>

#include "common/calendar.h"
#include "common/model_facts.h"
#include "common/text.h"

namespace streams {

using common::kFirstYear;
using common::kLastYear;
using common::kMonths;
using common::kReaches;
using common::kYears;
// Seconds per day, as the single-precision factor of the cubic-feet-per-day rate.
inline constexpr float kSecondsPerDaySingle = static_cast<float>(common::kSecondsPerDay);
// A year's flow must lie above this, compared in single precision.
inline constexpr float kFlowThreshold = 1.0e-6f;

// A stream name as the name lines give it.
using StreamName = common::Text<60>;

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

  // ---- The stream-routing input's records, set by the rewrite.
  StreamRecords records;

  // ---- The stress period being rewritten.
  common::Calendar calendar;  // month `imo` and year `iyr` of the period
  common::Text<7> label;
  bool augmented = false;
  float qaug = 0.0f;  // cubic feet per day added to the augmented block's FLOW
};

}  // namespace streams
