#include "results/zone_budget.h"

#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "common/whole_line.h"
#include "results/statements.h"

namespace results {

namespace {
constexpr std::string_view kSummaryHeader =
    " year       pumping      recharge evapotranspir       storage     RightFace     FrontFace"
    "  FlowintoStrm   FlowToAquif  FlowOutStrms        Runoff        Precip         StrET";
}  // namespace

void open_budget_summary(common::ProgramFrame& frame, ResultsState& s) {
  if (!s.budget) return;
  common::write_free_format(frame.console(), stmt::kEchoSummaryName,
                            "write flow budget summary to ", s.names.summary.trimmed());
  common::Channel& out = frame.open(stmt::kOpenSummary, kSummaryUnit, s.names.summary.trimmed(),
                                    common::OpenMode::Replace, common::Use::Output);
  common::write_line(out, stmt::kWriteSummaryHeader, kSummaryHeader);
}

void list_zone1_cells(ResultsState& s) {
  std::size_t n = 0;
  for (int i = 1; i <= common::kGridRows; ++i) {
    for (int j = 1; j <= common::kGridColumns; ++j) {
      if (s.ibound(j, i) != 1) continue;
      std::uint32_t e = static_cast<std::uint32_t>((i - 1) * common::kGridColumns + (j - 1));
      if (j > 1) e |= ResultsState::kHasLeft;
      if (i > 1) e |= ResultsState::kHasFront;
      s.zone1_cells[n++] = e;
    }
  }
  s.zone1_count = n;
}

void start_of_year(ResultsState& s) { s.sums = YearSums{}; }

void add_time_step(ResultsState& s) {
  const double f = s.acre_foot_factor;
  YearSums& t = s.sums;
  // Local accumulators keep the sums in registers; every sum still grows in its
  // own order, over the zone-1 cells row by row and column by column.
  double sumw = t.sumw, sumr = t.sumr, sumet = t.sumet, sumsto = t.sumsto;
  double sumrtface = t.sumrtface, sumftface = t.sumftface;
  const double* well = s.well.data();
  const double* rech = s.rech.data();
  const double* et = s.et.data();
  const double* storage = s.storage.data();
  const double* rtface = s.rtface.data();
  const double* ftface = s.ftface.data();
  constexpr std::size_t ncol = common::kGridColumns;
  for (std::size_t n = 0; n < s.zone1_count; ++n) {
    const std::uint32_t e = s.zone1_cells[n];
    const std::size_t o = e & ResultsState::kOffsetMask;
    sumw = sumw + well[o] * f;
    sumr = sumr + rech[o] * f;
    sumet = sumet + et[o] * f;
    sumsto = sumsto + storage[o] * f;
    // In column 1 and in row 1 the cell's own value is the term.
    const double right = (e & ResultsState::kHasLeft) ? rtface[o] - rtface[o - 1] : rtface[o];
    sumrtface = sumrtface + right * f;
    const double front = (e & ResultsState::kHasFront) ? ftface[o] - ftface[o - ncol] : ftface[o];
    sumftface = sumftface + front * f;
  }
  t.sumw = sumw;
  t.sumr = sumr;
  t.sumet = sumet;
  t.sumsto = sumsto;
  t.sumrtface = sumrtface;
  t.sumftface = sumftface;

  const ReachTable& r = s.reaches;
  double sumfis = t.sumfis, sumfta = t.sumfta, sumfos = t.sumfos;
  double sumovrnf = t.sumovrnf, sumprecip = t.sumprecip, sumstret = t.sumstret;
  for (int k = 0; k < kReaches; ++k) {
    // Every reach is looked up, whatever its zone: one outside the grid faults.
    if (s.ibound.at(stmt::kReachZone, r.scol[k], r.srow[k]) != 1) continue;
    sumfis = sumfis + r.fis[k] * f;
    sumfta = sumfta + r.fta[k] * f;
    sumfos = sumfos + r.fos[k] * f;
    sumovrnf = sumovrnf + r.ovrnf[k] * f;
    sumprecip = sumprecip + r.precip[k] * f;
    sumstret = sumstret + r.set[k] * f;
  }
  t.sumfis = sumfis;
  t.sumfta = sumfta;
  t.sumfos = sumfos;
  t.sumovrnf = sumovrnf;
  t.sumprecip = sumprecip;
  t.sumstret = sumstret;
}

void end_of_year(common::Channel& summary, ResultsState& s) {
  constexpr common::FormatView kYearLineFormat = common::fixed_format<"(i5,12ES14.6)">;
  YearSums& t = s.sums;
  // A change of sign, not a subtraction: a face sum of 0.0 is written as -0.0.
  t.sumrtface = -t.sumrtface;
  t.sumftface = -t.sumftface;
  common::write_formatted(summary, stmt::kWriteYearLine, kYearLineFormat, s.iyr, t.sumw, t.sumr, t.sumet,
                          t.sumsto, t.sumrtface, t.sumftface, t.sumfis, t.sumfta, t.sumfos,
                          t.sumovrnf, t.sumprecip, t.sumstret);
}

}  // namespace results
