#include "streams/augmentation.h"

#include "common/fault.h"
#include "streams/statements.h"

namespace streams {

AugmentationDecision decide_augmentation(const ScenarioParameters& p, int month, int year) {
  common::check_bounds(stmt::kCheckAugflowYear, "augflow", 1, year, kFirstYear, kLastYear);
  const float flow = p.augflow[year - kFirstYear];
  if (p.numaug <= 0) return {};
  common::check_bounds(stmt::kCheckMonaugMonth, "monaug", 1, month, 1, kMonths);
  // A negative or NaN flow is not above the threshold: it never augments.
  if (p.monaug[month - 1] != 1 || !(flow > kFlowThreshold)) return {};
  const float qaug = flow * kSecondsPerDaySingle;  // one single-precision rounding
  return {true, qaug};
}

}  // namespace streams
