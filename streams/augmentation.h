#pragma once
// Whether a stress period is augmented, and by how much.

#include "streams/stream_scenario.h"

namespace streams {

struct AugmentationDecision {
  bool augmented = false;
  float qaug = 0.0f;  // cubic feet per day; 0 when not augmented
};

// Looks the year's flow up first, whatever `numaug` holds (a year after 2007 is a
// bounds fault); the period is augmented when augmentation is on, the month's
// switch is exactly 1 and the flow, in single precision, lies above 1e-6.
AugmentationDecision decide_augmentation(const StreamScenario& s, int month, int year);

}  // namespace streams
