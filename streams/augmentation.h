#pragma once
// Whether a stress period is augmented, and by how much.

#include "common/model_facts.h"
#include "streams/scenario_parameters.h"

namespace streams {

// Seconds per day, as the single-precision factor of the cubic-feet-per-day rate.
inline constexpr float kSecondsPerDaySingle = static_cast<float>(common::kSecondsPerDay);
// A year's flow must lie above this, compared in single precision.
inline constexpr float kFlowThreshold = 1.0e-6f;

struct AugmentationDecision {
  bool augmented = false;
  float qaug = 0.0f;  // cubic feet per day; 0 when not augmented
};

// Looks the year's flow up first, whatever `numaug` holds (a year after 2007 is a
// bounds fault); the period is augmented when augmentation is on, the month's
// switch is exactly 1 and the flow, in single precision, lies above 1e-6.
AugmentationDecision decide_augmentation(const ScenarioParameters& p, int month, int year);

}  // namespace streams
