/*
 * Drives the run with one heap-held TimeStep and one TimeLabels reused throughout, while the
 * YearSums start afresh each year. Within a step the variant sets its labels first, the budget
 * pairs and the listing then fill the step, and the heads, point values and zone sums follow. That
 * order matters, because later reads overwrite labels that earlier calls have set.
 */
#include "results/time_step_driver.h"

#include <memory>

#include "results/hydrograph.h"
#include "results/reach_listing.h"
#include "results/record_pairs.h"
#include "results/statements.h"
#include "results/time_step.h"

namespace results {

namespace {

constexpr BudgetPairStatements kWellPair{stmt::kWellPairHeader, stmt::kWellPairEcho,
                                         stmt::kWellPairArray};
constexpr BudgetPairStatements kRechargePair{stmt::kRechargePairHeader, stmt::kRechargePairEcho,
                                             stmt::kRechargePairArray};
constexpr BudgetPairStatements kEtPair{stmt::kEtPairHeader, stmt::kEtPairEcho, stmt::kEtPairArray};
constexpr BudgetPairStatements kStoragePair{stmt::kStoragePairHeader, stmt::kStoragePairEcho,
                                            stmt::kStoragePairArray};
constexpr BudgetPairStatements kConstantHeadPair{
    stmt::kConstantHeadPairHeader, stmt::kConstantHeadPairEcho, stmt::kConstantHeadPairArray};
constexpr BudgetPairStatements kRightFacePair{stmt::kRightFacePairHeader, stmt::kRightFacePairEcho,
                                              stmt::kRightFacePairArray};
constexpr BudgetPairStatements kFrontFacePair{stmt::kFrontFacePairHeader, stmt::kFrontFacePairEcho,
                                              stmt::kFrontFacePairArray};

// The seven budget record pairs of a step, in file order. Every pair leaves its
// KPER in kper; only the two flow-face pairs keep their KSTP, in kstp.
void read_budget_pairs(ModelFiles& files, common::Channel& console, std::int32_t istp, std::int32_t imo,
                       std::int32_t iyr, TimeStep& step, TimeLabels& labels) {
  // Takes the KSTP of the first five pairs, which is dropped on return, so that labels.kstp keeps
  // its earlier value until the right-face pair is read.
  std::int32_t kstp_only_echoed[5];
  auto pair = [&](common::BinaryRecordReader& file, const BudgetPairStatements& st, common::Grid<double>& term,
                  std::int32_t& kstp) {
    read_budget_pair(file, st, console, term, kstp, labels.kper, istp, imo, iyr);
  };
  pair(files.well(), kWellPair, step.well, kstp_only_echoed[0]);
  pair(files.recharge(), kRechargePair, step.rech, kstp_only_echoed[1]);
  pair(files.et(), kEtPair, step.et, kstp_only_echoed[2]);
  // This pair and the next three share one reader, so their order here has to be the order of the
  // records in the cell budget file.
  pair(files.cell_budget(), kStoragePair, step.storage, kstp_only_echoed[3]);
  pair(files.cell_budget(), kConstantHeadPair, step.ch, kstp_only_echoed[4]);
  pair(files.cell_budget(), kRightFacePair, step.rtface, labels.kstp);
  pair(files.cell_budget(), kFrontFacePair, step.ftface, labels.kstp);
}

}  // namespace

void run_time_steps(common::Channel& console, const ResultsParameters& par, const Variant& variant,
                    const ZoneBudget& zone_budget, ModelFiles& files) {
  // Default-initialized: the members' own initializers set every value to 0 once
  // (make_unique would first zero the whole block as well).
  const std::unique_ptr<TimeStep> step = std::make_unique_for_overwrite<TimeStep>();
  TimeLabels labels;
  variant.start_of_run(labels);
  // Both ends taken once; a wide counter so that a last year of 2147483647 ends.
  const std::int64_t first_year = par.iyr1;
  const std::int64_t last_year = par.iyr2;
  // With iyr1 above iyr2 the body never runs and no year line is written.
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    const RunYear y(static_cast<std::int32_t>(year));
    YearSums sums{};
    for (std::int32_t imo = y.first_month; imo <= common::kMonths; ++imo) {
      // In a Pelvarro run from 1939 without the budget, December 1939 gets kper 1 and January 1940
      // kper 2; with the budget, each step's headers replace the count.
      variant.start_of_month(labels);
      for (std::int32_t istp = 1; istp <= common::kTimeStepsPerMonth; ++istp) {
        variant.start_of_step(labels, istp);
        if (par.budget) read_budget_pairs(files, console, istp, imo, y.iyr, *step, labels);
        // Read in every step, even with budget and points both off; the null pointer keeps the
        // header lines off the console outside 1939.
        read_reach_listing_step(files.listing(), y.echoes_listing_headers ? &console : nullptr, step->reaches);
        if (par.nhyd >= 1) {
          // Follows the budget pairs, so that Pelmark's head record replaces the KPER and KSTP
          // they left, and precedes point_values, which is given the refilled step.
          variant.read_heads(files, step->heads, labels);
          const PointValues hydval = point_values(par.points, par.nhyd, *step);
          write_hydrograph_line(files.hydrograph(), y.iyr, imo, labels, hydval, par.nhyd);
        }
        if (par.budget) zone_budget.add_time_step(*step, sums);
      }
    }
    // The sums cover 36 steps, or 3 in 1939.
    if (par.budget) write_year_line(files.summary(), y.iyr, sums);
  }
}

}  // namespace results
