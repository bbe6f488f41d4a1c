#pragma once
// The scenario engine: monthly acre-feet of every input well, the cells' yearly
// totals and the annual sums, the curtailment rule of the scenario, and the
// augmentation wells of the schedule. The stress-period loop calls its six
// operations at fixed points and stores the wells they hand back.

#include <array>
#include <cstdint>

#include "common/grid.h"
#include "common/model_facts.h"
#include "wells/cell_attributes.h"
#include "wells/period_well_store.h"
#include "wells/scenario_parameters.h"

namespace wells {

// Cubic feet per day to acre-feet per month: one division, done once.
using common::kSecondsPerDay;
inline constexpr double kAcreFootFactor = common::kDaysPerMonth / common::kSquareFeetPerAcre;
inline constexpr double kFlowThreshold = 1e-6;
inline constexpr double kReductionThreshold = 0.001;
inline constexpr double kJuniorThreshold = 1.0;
inline constexpr std::int32_t kSnapshotYear = 1957;

struct AnnualSums {
  double sumPos = 0.0;
  double sumNeg = 0.0;
  double sumRX47 = 0.0;
  double sumPosRX47 = 0.0;
  double sumRX47_jr = 0.0;
  double sumVedrin = 0.0;
  double sumPosVedrin = 0.0;
  double sumVedrin_jr = 0.0;
  double sumIncl = 0.0;
  double sumAug = 0.0;
  // Set by the December totals.
  double sumAll = 0.0;
  double sumExcl = 0.0;
};

struct ScenarioEngine {
  ScenarioEngine(const ScenarioParameters& p, const CellAttributes& c) : params(p), cells(c) {}

  const ScenarioParameters& params;
  const CellAttributes& cells;
  common::Grid<double> qacftyr{"qacftyr"};            // acre-feet since the annual reset, per cell
  common::Grid<double> qacftyr_1957{"qacftyr_1957"};  // qacftyr as it stood in December 1957
  std::array<double, kMaxAugWells> qaug{};             // augmentation rates of the year, ft3/day
  AnnualSums sums;
  std::int32_t nwell_Vedrin = 0;  // basin wells of the current period
};

struct InputWell {
  std::int32_t layer;
  std::int32_t row;
  std::int32_t column;
  double q;  // cubic feet per day
};

// Once before the first period (1939) and in every January: totals and sums to
// zero, the year's augmentation rates.
void annual_reset(ScenarioEngine& e, std::int32_t iyr);
// Every period, before its count line is read.
void period_start(ScenarioEngine& e);
// Asks the memory for the cell values that evaluating `w` will need, so that they
// arrive while the well before it is evaluated. Does nothing for a cell outside
// the grid.
void prefetch_cell(const ScenarioEngine& e, const InputWell& w);
// Each well record of a period with a positive count: appends the kept or
// reduced well to `store`, nothing for a dropped one.
void evaluate_input_well(ScenarioEngine& e, std::int32_t iyr, const InputWell& w,
                         PeriodWellStore& store);
// After a period's last input well: appends the augmentation wells when the
// month and the year call for them.
void augmentation_step(ScenarioEngine& e, std::int32_t imo, std::int32_t iyr, PeriodWellStore& store);
// In a December with a positive count, before its console line.
void december_totals(ScenarioEngine& e);
// In December 1957 with a positive count, after its console line.
void snapshot_1957(ScenarioEngine& e);

}  // namespace wells
