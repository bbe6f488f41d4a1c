#pragma once
// The zone budget: the cell-by-cell and stream-reach terms of the cells of zone 1
// summed in acre-feet over each calendar year, one line a year in the annual
// budget summary.

#include <cstdint>
#include <vector>

#include "common/channel.h"
#include "common/grid.h"
#include "results/time_step.h"
#include "results/variant.h"

namespace results {

// Turns a rate in cubic feet per day, held for one time step, into acre-feet:
// the stored step length over the square feet of an acre.
inline constexpr double kAcreFootFactor = kStepLength / common::kSquareFeetPerAcre;

// Volumes of zone 1 in acre-feet since the start of the year, in column order.
// A year starts from YearSums{}, every sum 0.0.
struct YearSums {
  double sumw = 0.0;
  double sumr = 0.0;
  double sumet = 0.0;
  double sumsto = 0.0;
  double sumrtface = 0.0;
  double sumftface = 0.0;
  double sumfis = 0.0;
  double sumfta = 0.0;
  double sumfos = 0.0;
  double sumovrnf = 0.0;
  double sumprecip = 0.0;
  double sumstret = 0.0;
};

class ZoneBudget {
 public:
  // Lists the cells of zone 1 once; ibound must outlive the budget.
  explicit ZoneBudget(const common::Grid<std::int32_t>& ibound);

  // Adds one time step: the cell pass, then the reach pass. A reach whose cell
  // lies outside the grid ends the run with the bounds fault of ibound.
  void add_time_step(const TimeStep& step, YearSums& sums) const;

 private:
  // Each entry of the zone-1 list is the cell's offset in the grid with two marks:
  // whether the cell has a neighbour one column before and one row before.
  static constexpr std::uint32_t kHasLeft = 1u << 30;
  static constexpr std::uint32_t kHasFront = 1u << 31;
  static constexpr std::uint32_t kOffsetMask = kHasLeft - 1;

  const common::Grid<std::int32_t>& ibound_;
  // The cells of zone 1 in row-major order, the order in which the sums grow.
  std::vector<std::uint32_t> zone1_cells_;
};

// The summary's header line, right after its open.
void write_summary_header(common::Channel& summary);

// The year line: iyr and the twelve sums, the two face sums with their sign reversed.
void write_year_line(common::Channel& summary, std::int32_t iyr, const YearSums& sums);

}  // namespace results
