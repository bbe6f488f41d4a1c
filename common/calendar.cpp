/*
 * Steps a month counter that carries into the year, and formats both as fixed-width text.
 */
#include "common/calendar.h"

#include "common/fault.h"
#include "common/record_format.h"

namespace common {

bool Calendar::advance() {
  // December wraps: 12 % 12 + 1 gives 1, while 11 gives 12.
  imo = imo % 12 + 1;
  if (imo != 1) return false;
  ++iyr;
  return true;
}

Text<7> Calendar::label(int statement) const {
  constexpr FormatView kLabelFormat = fixed_format<"(a2,1h/,i4)">;
  // Must come before the substr, whose offset is valid only for months 1 to 12.
  check_bounds(statement, "chmo", 1, imo, 1, 12);
  Text<7> t;
  write_formatted_text(t.span(), statement, kLabelFormat, kChmo.substr(2 * (imo - 1), 2), iyr);
  return t;
}

}  // namespace common
