#include "results/zone_budget.h"

#include "common/record_format.h"
#include "common/whole_line.h"
#include "results/statements.h"

namespace results {

namespace {
constexpr std::string_view kSummaryHeader =
    " year       pumping      recharge evapotranspir       storage     RightFace     FrontFace"
    "  FlowintoStrm   FlowToAquif  FlowOutStrms        Runoff        Precip         StrET";
}  // namespace

ZoneBudget::ZoneBudget(const common::Grid<std::int32_t>& ibound) : ibound_(ibound) {
  for (int i = 1; i <= common::kGridRows; ++i) {
    for (int j = 1; j <= common::kGridColumns; ++j) {
      if (ibound(j, i) != 1) continue;
      std::uint32_t e = static_cast<std::uint32_t>((i - 1) * common::kGridColumns + (j - 1));
      if (j > 1) e |= kHasLeft;
      if (i > 1) e |= kHasFront;
      zone1_cells_.push_back(e);
    }
  }
}

void ZoneBudget::add_time_step(const TimeStep& step, YearSums& t) const {
  constexpr double f = kAcreFootFactor;
  // Local accumulators keep the sums in registers; every sum still grows in its
  // own order, over the zone-1 cells row by row and column by column.
  double sumw = t.sumw, sumr = t.sumr, sumet = t.sumet, sumsto = t.sumsto;
  double sumrtface = t.sumrtface, sumftface = t.sumftface;
  const double* well = step.well.data();
  const double* rech = step.rech.data();
  const double* et = step.et.data();
  const double* storage = step.storage.data();
  const double* rtface = step.rtface.data();
  const double* ftface = step.ftface.data();
  constexpr std::size_t ncol = common::kGridColumns;
  const std::uint32_t* cells = zone1_cells_.data();
  const std::size_t count = zone1_cells_.size();
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint32_t e = cells[n];
    const std::size_t o = e & kOffsetMask;
    sumw = sumw + well[o] * f;
    sumr = sumr + rech[o] * f;
    sumet = sumet + et[o] * f;
    sumsto = sumsto + storage[o] * f;
    // In column 1 and in row 1 the cell's own value is the term.
    const double right = (e & kHasLeft) ? rtface[o] - rtface[o - 1] : rtface[o];
    sumrtface = sumrtface + right * f;
    const double front = (e & kHasFront) ? ftface[o] - ftface[o - ncol] : ftface[o];
    sumftface = sumftface + front * f;
  }
  t.sumw = sumw;
  t.sumr = sumr;
  t.sumet = sumet;
  t.sumsto = sumsto;
  t.sumrtface = sumrtface;
  t.sumftface = sumftface;

  const ReachTable& r = step.reaches;
  double sumfis = t.sumfis, sumfta = t.sumfta, sumfos = t.sumfos;
  double sumovrnf = t.sumovrnf, sumprecip = t.sumprecip, sumstret = t.sumstret;
  for (int k = 0; k < kReaches; ++k) {
    // Every reach is looked up, whatever its zone: one outside the grid faults.
    if (ibound_.at(stmt::kReachZone, r.scol[k], r.srow[k]) != 1) continue;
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

void write_summary_header(common::Channel& summary) {
  common::write_line(summary, stmt::kWriteSummaryHeader, kSummaryHeader);
}

void write_year_line(common::Channel& summary, std::int32_t iyr, const YearSums& t) {
  constexpr common::FormatView kYearLineFormat = common::fixed_format<"(i5,12ES14.6)">;
  // A change of sign, not a subtraction: a face sum of 0.0 is written as -0.0.
  common::write_formatted(summary, stmt::kWriteYearLine, kYearLineFormat, iyr, t.sumw, t.sumr, t.sumet, t.sumsto,
                          -t.sumrtface, -t.sumftface, t.sumfis, t.sumfta, t.sumfos, t.sumovrnf, t.sumprecip,
                          t.sumstret);
}

}  // namespace results
