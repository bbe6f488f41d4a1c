/*
 * Decides for each input well of a period whether it is kept, reduced or dropped under the chosen
 * scenario, and adds up the year's volumes on the way. The calls share one engine state and depend
 * on their order: the annual reset precedes a year's wells, the December totals follow them, and
 * the 1957 snapshot must be taken before the next reset clears the cell totals. Kept and reduced
 * wells, and the augmentation wells, go to the period's store.
 */
#include "wells/scenario_engine.h"

#include <algorithm>
#include <cmath>

#include "common/fault.h"
#include "wells/statements.h"

namespace wells {

namespace {

double year_flow(const ScenarioParameters& p, std::int32_t iyr) {
  common::check_bounds(stmt::kYearFlow, "augflow", 1, iyr, kFirstFlowYear, kLastFlowYear);
  return p.flow_of_year(iyr);
}

// The curtailment rule of the scenario, for a junior well of the basin in a year
// after 1957: true when all its tests hold at the well's cell.
bool rule_curtails(const ScenarioParameters& p, const CellAttributes& c, std::int32_t col,
                   std::int32_t row, std::int32_t iyr) {
  if (p.iscen < 1 || p.iscen > 11) return false;
  if (c.vdblzelo(col, row) != 0) return false;
  // Returned before the start-year test, so scenario 1 ignores iyrstart. With iyrstart 1970,
  // scenario 2 curtails nothing in 1969 and starts in 1970.
  if (p.iscen == 1) return true;
  if (iyr < p.iyrstart) return false;
  switch (p.iscen) {
    case 2: return true;
    case 3: return c.vddist(col, row) == 1;
    case 4: return c.ialluv(col, row) == 1;
    case 5: return c.qebsol1(col, row) == 1;
    // Leaves out the cells that scenario 5 covers, so the two never curtail the same well.
    case 6: return c.qebsol2(col, row) == 1 && c.qebsol1(col, row) == 0;
    case 7: return c.sfr_kq1(col, row) == 1;
    case 8: return c.sfr_kq2(col, row) == 1;
    case 9: return c.sfr_kq3(col, row) == 1;
    case 10: return c.fosk_1mi(col, row) == 1;
    default: return c.fosk_2mi(col, row) == 1;  // 11
  }
}

}  // namespace

void annual_reset(ScenarioEngine& e, std::int32_t iyr) {
  e.qacftyr.fill(0.0);
  e.sums = AnnualSums{};
  const ScenarioParameters& p = e.params;
  if (p.naug > 0) {
    const double flow = year_flow(p, iyr);
    // Otherwise the rates keep their values: the augmentation step makes the same
    // flow test and appends nothing that year.
    if (std::fabs(flow) > kFlowThreshold) {
      for (std::int32_t i = 0; i < p.naug && i < kMaxAugWells; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // A flow of 10 cfs and a fraction of 0.5 give 10 * 86,400 * 0.5 = 432,000 cubic feet per
        // day.
        e.qaug[k] = flow * kSecondsPerDay * p.augfraction[k];
      }
    }
  }
}

void period_start(ScenarioEngine& e) { e.nwell_Vedrin = 0; }

// Only a hint for speed: a cell outside the grid is passed over here and left for
// evaluate_input_well to report.
void prefetch_cell(const ScenarioEngine& e, const InputWell& w) {
  if (w.row < 1 || w.row > common::kGridRows || w.column < 1 || w.column > common::kGridColumns)
    return;
  __builtin_prefetch(&e.qacftyr(w.column, w.row), 1);
  __builtin_prefetch(&e.qacftyr_1957(w.column, w.row));
  __builtin_prefetch(&e.cells.inrx47(w.column, w.row));
  __builtin_prefetch(&e.cells.tzobsn(w.column, w.row));
}

void evaluate_input_well(ScenarioEngine& e, std::int32_t iyr, const InputWell& w,
                         PeriodWellStore& store) {
  const double qaf = w.q * kAcreFootFactor;
  // The first use of the record's cell: a cell outside the grid ends the run here.
  double& total = e.qacftyr.at(stmt::kAddCellTotal, w.column, w.row);
  // Added before any curtailment, so the cell totals, and the snapshot taken from them, hold the
  // full input rates.
  total = total + qaf;

  const CellAttributes& c = e.cells;
  AnnualSums& s = e.sums;
  bool curtail = false;
  const bool in_basin = c.tzobsn(w.column, w.row) == kVedrinBasin;
  if (w.q < 0.0)
    s.sumNeg += qaf;
  else if (w.q > 0.0)
    s.sumPos += qaf;
  // Pumping is negative, hence the absolute value. The year test keeps wells from counting as
  // junior before the snapshot exists.
  const bool junior =
      iyr > kSnapshotYear && std::fabs(e.qacftyr_1957(w.column, w.row)) < kJuniorThreshold;
  if (c.inrx47(w.column, w.row) == kRx47District) {
    s.sumRX47 += qaf;
    if (w.q > 0.0) s.sumPosRX47 += qaf;
    if (junior) s.sumRX47_jr += qaf;
  }
  if (in_basin) {
    e.nwell_Vedrin += 1;
    s.sumVedrin += qaf;
    if (w.q > 0.0) s.sumPosVedrin += qaf;
    if (junior) {
      s.sumVedrin_jr += qaf;
      curtail = rule_curtails(e.params, c, w.column, w.row, iyr);
    }
  }

  if (!curtail) {
    s.sumIncl += qaf;
    store.append(w.layer, w.row, w.column, w.q, qaf, in_basin);
    return;
  }
  const double frac = e.params.frac;
  // With frac 0.5 a rate of -1000 is stored as -500. At or below the threshold the well is not
  // stored at all and adds nothing to sumIncl.
  if (frac > kReductionThreshold) {
    const double reduced_af = frac * qaf;
    s.sumIncl += reduced_af;
    store.append(w.layer, w.row, w.column, frac * w.q, reduced_af, in_basin);
  }
}

void augmentation_step(ScenarioEngine& e, std::int32_t imo, std::int32_t iyr, PeriodWellStore& store) {
  const ScenarioParameters& p = e.params;
  if (p.naug <= 0) return;
  common::check_bounds(stmt::kMonthSwitch, "monaug", 1, imo, 1, 12);
  if (!p.month_switched_on(imo)) return;
  // Has to match the test in annual_reset; otherwise rates left from an earlier year would be
  // stored.
  if (!(std::fabs(year_flow(p, iyr)) > kFlowThreshold)) return;
  for (std::int32_t i = 0; i < p.naug && i < kMaxAugWells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double af = e.qaug[k] * kAcreFootFactor;
    store.append(p.layaug[k], p.rowaug[k], p.colaug[k], e.qaug[k], af,
                 PeriodWellStore::kBasinUntested);
    e.sums.sumAug += af;
  }
}

// sumExcl is the volume curtailment removed: with sumPos 20, sumNeg -100 and sumIncl -50, sumAll
// is -80 and sumExcl -30. Augmentation stays apart in sumAug.
void december_totals(ScenarioEngine& e) {
  e.sums.sumAll = e.sums.sumPos + e.sums.sumNeg;
  e.sums.sumExcl = e.sums.sumAll - e.sums.sumIncl;
}

void snapshot_1957(ScenarioEngine& e) {
  std::copy(e.qacftyr.data(), e.qacftyr.data() + e.qacftyr.size(), e.qacftyr_1957.data());
}

}  // namespace wells
