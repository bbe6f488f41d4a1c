#pragma once
// The stress-period calendar: period 1 is December 1939 and every period is one
// month later; and the seven-character month/year label of a period ("12/1939").

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace common {

// Month table: the two characters of month m are at 2 * (m - 1).
inline constexpr std::string_view kChmo = "010203040506070809101112";

struct Calendar {
  // The start: November 1939, the month before the first period.
  std::int32_t imo = 11;
  std::int32_t iyr = 1939;

  // Moves to the next period; true when a new year has begun (the month became 1).
  bool advance();

  // The current period's label, written with the record format "(a2,1h/,i4)";
  // `statement` identifies the caller's statement in a fault report.
  Text<7> label(int statement) const;
};

}  // namespace common
