#include "results/time_step_driver.h"

#include <cstdint>

#include "results/hydrograph.h"
#include "results/reach_listing.h"
#include "results/record_pairs.h"
#include "results/statements.h"
#include "results/zone_budget.h"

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
constexpr HeadPairStatements kHeadPair{stmt::kHeadPairHeader, stmt::kHeadPairArray};

// The seven budget record pairs of a step, in file order. Only the two flow-face
// pairs keep their KSTP; every pair leaves its KPER.
void read_budget_pairs(common::Channel& console, ResultsState& s) {
  std::int32_t kstp_only_echoed[5];
  auto pair = [&](common::BinaryRecordReader& file, const BudgetPairStatements& st,
                  common::Grid<double>& term, std::int32_t& kstp) {
    read_budget_pair(file, st, console, term, kstp, s.kper, s.istp, s.imo, s.iyr);
  };
  pair(*s.well_file, kWellPair, s.well, kstp_only_echoed[0]);
  pair(*s.recharge_file, kRechargePair, s.rech, kstp_only_echoed[1]);
  pair(*s.et_file, kEtPair, s.et, kstp_only_echoed[2]);
  pair(*s.cell_budget_file, kStoragePair, s.storage, kstp_only_echoed[3]);
  pair(*s.cell_budget_file, kConstantHeadPair, s.ch, kstp_only_echoed[4]);
  pair(*s.cell_budget_file, kRightFacePair, s.rtface, s.kstp);
  pair(*s.cell_budget_file, kFrontFacePair, s.ftface, s.kstp);
}

void run_time_step(common::ProgramFrame& frame, ResultsState& s) {
  if (s.variant == Variant::Pelvarro) {
    s.kstp = s.istp;
    s.PERTIM = s.PERTIM + s.step_length;
    s.TOTIM = s.TOTIM + s.step_length;
  }
  if (s.budget) read_budget_pairs(frame.console(), s);
  read_reach_listing_step(frame.channel(kListingUnit), frame.console(), s);
  if (s.nhyd >= 1) {
    if (s.variant == Variant::Pelmark)
      read_head_pair(*s.head_file, kHeadPair, s.heads, s.kstp, s.kper, s.PERTIM, s.TOTIM);
    compute_point_values(s);
    write_hydrograph_line(frame.channel(kHydrographUnit), s);
  }
  if (s.budget) add_time_step(s);
}

}  // namespace

void run_time_steps(common::ProgramFrame& frame, ResultsState& s) {
  if (s.variant == Variant::Pelvarro) {
    s.kper = 0;
    s.TOTIM = 0.0;
  }
  // Both ends taken once; a wide counter so that a last year of 2147483647 ends.
  const std::int64_t first_year = s.iyr1;
  const std::int64_t last_year = s.iyr2;
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    s.iyr = static_cast<std::int32_t>(year);
    start_of_year(s);
    for (s.imo = s.iyr == common::kFirstYear ? 12 : 1; s.imo <= 12; ++s.imo) {
      if (s.variant == Variant::Pelvarro) {
        // The month count goes on from whatever a budget header left in kper.
        s.kper = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.kper) + 1u);
        s.PERTIM = 0.0;
      }
      for (s.istp = 1; s.istp <= common::kTimeStepsPerMonth; ++s.istp) run_time_step(frame, s);
    }
    if (s.budget) end_of_year(frame.channel(kSummaryUnit), s);
  }
}

void close_model_files(common::ProgramFrame& frame, ResultsState& s) {
  if (s.budget) {
    frame.close(stmt::kCloseWellBudget, kWellUnit);
    frame.close(stmt::kCloseRechargeBudget, kRechargeUnit);
    frame.close(stmt::kCloseEtBudget, kEtUnit);
    frame.close(stmt::kCloseCellBudget, kCellBudgetUnit);
    frame.close(stmt::kCloseSummary, kSummaryUnit);
  }
  frame.close(stmt::kCloseListing, kListingUnit);
  if (s.nhyd >= 1) {
    if (s.variant == Variant::Pelmark) frame.close(stmt::kCloseHeads, kHeadUnit);
    frame.close(stmt::kCloseHydrograph, kHydrographUnit);
  }
}

}  // namespace results
