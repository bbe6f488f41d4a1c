#pragma once
// The wells to be written for the current stress period, in the order in which
// they were stored: fixed storage for 100,000 wells, reused in every period.

#include <array>
#include <cstdint>

#include "common/fault.h"
#include "wells/statements.h"

namespace wells {

struct PeriodWellStore {
  static constexpr std::int32_t kCapacity = 100000;

  std::int32_t count = 0;
  // locwell(1, n) layer, (2, n) row, (3, n) column of stored well n.
  std::array<std::array<std::int32_t, 3>, kCapacity> locwell;
  std::array<double, kCapacity> qwell;   // rate as written, cubic feet per day
  std::array<double, kCapacity> afwell;  // acre-feet for the month
  // Whether the well's cell is in the basin: known for input wells, whose cell was
  // looked at when they were evaluated; augmentation wells meet their cell only
  // when they are written.
  static constexpr std::int8_t kBasinUntested = -1;
  std::array<std::int8_t, kCapacity> basin;

  void clear() { count = 0; }
  void append(std::int32_t layer, std::int32_t row, std::int32_t column, double rate,
              double acre_feet, std::int8_t in_basin) {
    common::check_bounds(stmt::kAppendWell, "locwell", 2, count + 1, 1, kCapacity);
    const auto n = static_cast<std::size_t>(count);
    locwell[n] = {layer, row, column};
    qwell[n] = rate;
    afwell[n] = acre_feet;
    basin[n] = in_basin;
    ++count;
  }
};

}  // namespace wells
