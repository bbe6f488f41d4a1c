#pragma once
// Facts of the one regional model that every program works on: its grid, its
// stream network, its calendar and the factors between its units. Written once
// here; every subsystem, tool and test takes them from this header.

#include <cstddef>
#include <cstdint>

namespace common {

// The grid: every per-cell array is indexed (column, row) from 1, column fastest.
inline constexpr int kGridColumns = 335;
inline constexpr int kGridRows = 180;
inline constexpr std::size_t kGridCells = static_cast<std::size_t>(kGridColumns) * kGridRows;

// The stream network: one reach record, stream name and reach-listing line each.
inline constexpr int kReaches = 5705;

// The calendar: monthly stress periods from December of the first year to
// December of the last (period 1 is December 1939), three time steps a month in
// the model's output, and one augmentation flow per calendar year.
inline constexpr std::int32_t kFirstYear = 1939;
inline constexpr std::int32_t kLastYear = 2007;
inline constexpr int kYears = kLastYear - kFirstYear + 1;
inline constexpr int kMonths = 12;
inline constexpr std::int32_t kStressPeriods = 1 + (kLastYear - kFirstYear) * kMonths;  // 817
inline constexpr int kTimeStepsPerMonth = 3;

// Unit factors.
inline constexpr double kDaysPerMonth = 30.4375;
inline constexpr double kSquareFeetPerAcre = 43560.0;
inline constexpr double kSecondsPerDay = 86400.0;

}  // namespace common
