// The zone budget: the yearly acre-foot sums of zone 1 and the annual budget
// summary, on the arrays directly for whole years and end to end for 1939.

#include "results/zone_budget.h"

#include <fcntl.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/channel.h"
#include "common/fault.h"
#include "results/model_files.h"
#include "results/statements.h"
#include "results/time_step.h"
#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using common::Grid;
using results::TimeStep;
using results::YearSums;
using results::ZoneBudget;
namespace stmt = results::stmt;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The arrays a zone budget reads: the mask and one time step, every value 0 and
// every reach in cell (1, 1), outside zone 1 unless a test puts it there.
struct Budget {
  std::unique_ptr<Grid<std::int32_t>> ibound = std::make_unique<Grid<std::int32_t>>("ibound");
  std::unique_ptr<TimeStep> step = std::make_unique<TimeStep>();
  Budget() {
    step->reaches.srow.fill(1);
    step->reaches.scol.fill(1);
  }
  // The year's sums after `steps` equal time steps.
  YearSums sums_after(int steps) const {
    const ZoneBudget budget(*ibound);
    YearSums sums{};
    for (int i = 0; i < steps; ++i) budget.add_time_step(*step, sums);
    return sums;
  }
};

// The year line written after `steps` equal time steps.
std::string year_line(const Budget& b, int steps, int iyr) {
  TempDir dir;
  const std::string path = (dir / "summary.bgt").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  common::Channel out(results::kSummaryUnit, fd, path, common::Access::ReadWrite,
                      common::RecordKind::Text, false, true);
  results::write_year_line(out, iyr, b.sums_after(steps));
  out.output().flush(0);
  std::string text = read_file(path);
  EXPECT_EQ(text.size(), 5u + 12u * 14u + 2u);
  return text.substr(0, text.size() - 2);
}

// Column c (1 to 13) of a year line.
std::string column(const std::string& line, int c) {
  // The year is 5 wide, every later column 14. Column 2 starts at offset 5 and column 13 at 5 + 14
  // * 11 = 159, ending at 173.
  return c == 1 ? line.substr(0, 5) : line.substr(5 + 14 * static_cast<std::size_t>(c - 2), 14);
}

const std::string kZero = "  0.000000E+00";
// The two face sums are written with their sign reversed, so an empty one prints as minus zero
// while the other ten columns print plain zero.
const std::string kNegZero = " -0.000000E+00";

TEST(ZoneBudget, FactorIsTheStoredStepLengthOverAnAcre) {
  EXPECT_EQ(results::kStepLength, 10.145833333333334);
  EXPECT_EQ(results::kAcreFootFactor, 2.329162840526477e-04);
}

TEST(ZoneBudget, NoZoneOneCellGivesZerosAndNegativeZeroFaces) {
  Budget b;
  b.ibound->fill(2);
  b.step->well.fill(5.0);
  b.step->rtface.fill(7.0);
  b.step->reaches.fis.fill(3.0);
  const std::string line = year_line(b, 36, 1941);
  EXPECT_EQ(line, " 1941" + kZero + kZero + kZero + kZero + kNegZero + kNegZero + kZero + kZero +
                      kZero + kZero + kZero + kZero);
}

TEST(ZoneBudget, OneCellPumpingAnAcreFootPerDay) {
  Budget b;
  (*b.ibound)(17, 9) = 1;
  b.step->well(17, 9) = -43560.0;
  b.step->well(18, 9) = 1.0e6;  // outside zone 1
  EXPECT_EQ(column(year_line(b, 36, 1940), 2), " -3.652500E+02");
  EXPECT_EQ(b.sums_after(36).sumw, -365.2499999999999);
  EXPECT_EQ(column(year_line(b, 3, 1939), 2), " -3.043750E+01");
}

TEST(ZoneBudget, RightFaceSubtractsTheCellOneColumnBefore) {
  Budget b;
  (*b.ibound)(1, 1) = 1;
  (*b.ibound)(2, 1) = 1;
  b.step->rtface(1, 1) = 100.0;
  b.step->rtface(2, 1) = 300.0;
  const std::string line = year_line(b, 36, 1950);
  EXPECT_EQ(column(line, 6), " -2.515496E+00");
  EXPECT_EQ(column(line, 7), kNegZero);
  for (int c : {2, 3, 4, 5, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(column(line, c), kZero) << c;
}

TEST(ZoneBudget, FaceTermsTakeTheNeighbourWhateverItsZone) {
  // Zone-1 cell (5, 7); its neighbours one column and one row before are zone 0.
  Budget s;
  (*s.ibound)(5, 7) = 1;
  s.step->rtface(5, 7) = 1000.0;
  s.step->rtface(4, 7) = 400.0;
  s.step->ftface(5, 7) = 50.0;
  s.step->ftface(5, 6) = 250.0;
  const double f = results::kAcreFootFactor;
  const YearSums one = s.sums_after(1);
  EXPECT_EQ(one.sumrtface, (1000.0 - 400.0) * f);
  EXPECT_EQ(one.sumftface, (50.0 - 250.0) * f);

  // In column 1 and in row 1 the cell's own value is the term.
  Budget t;
  (*t.ibound)(1, 1) = 1;
  t.step->rtface(1, 1) = -0.0;
  t.step->ftface(1, 1) = 8.0;
  const YearSums first = t.sums_after(1);
  EXPECT_EQ(first.sumftface, 8.0 * f);
  EXPECT_EQ(first.sumrtface, 0.0);
}

TEST(ZoneBudget, SumsGrowInTheirFixedOrder) {
  // Magnitudes far apart make the order of the additions show in the last digits.
  Budget s;
  const double f = results::kAcreFootFactor;
  std::vector<std::pair<int, int>> cells = {{3, 1}, {335, 1}, {1, 2}, {200, 180}};
  const double values[] = {1.0e17, 3.0, -1.0e17, 5.0};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    auto [c, r] = cells[i];
    (*s.ibound)(c, r) = 1;
    s.step->rech(c, r) = values[i];
    s.step->storage(c, r) = values[3 - i];
  }
  // Reaches 1, 3 and 5705 lie in zone-1 cells, reach 2 in a cell of zone 0.
  auto& reaches = s.step->reaches;
  reaches.scol[0] = 3;
  reaches.scol[1] = 4;
  reaches.scol[2] = 335;
  reaches.srow[kReaches - 1] = 180;
  reaches.scol[kReaches - 1] = 200;
  reaches.set[0] = 1.0e17;
  reaches.set[1] = 1.0e20;
  reaches.set[2] = 3.0;
  reaches.set[kReaches - 1] = -1.0e17;
  const YearSums sums = s.sums_after(1);
  double rech = 0.0, storage = 0.0, set = 0.0;
  for (int i = 0; i < 4; ++i) {
    rech = rech + values[i] * f;
    storage = storage + values[3 - i] * f;
  }
  for (double v : {1.0e17, 3.0, -1.0e17}) set = set + v * f;
  EXPECT_EQ(sums.sumr, rech);
  EXPECT_EQ(sums.sumsto, storage);
  EXPECT_EQ(sums.sumstret, set);
}

TEST(ZoneBudget, ReachTermsOfZoneOneCellsAndNonFiniteValues) {
  Budget s;
  (*s.ibound)(10, 20) = 1;
  auto& r = s.step->reaches;
  // Two reaches share the zone-1 cell; both count.
  for (int k : {100, 101}) {
    r.scol[k] = 10;
    r.srow[k] = 20;
    r.fis[k] = 43560.0;
    r.fta[k] = -43560.0;
    r.fos[k] = 2 * 43560.0;
    r.ovrnf[k] = std::numeric_limits<double>::infinity();
    r.precip[k] = std::numeric_limits<double>::quiet_NaN();
    r.set[k] = 0.5 * 43560.0;
  }
  const std::string line = year_line(s, 3, 1939);
  EXPECT_EQ(column(line, 8), "  6.087500E+01");
  EXPECT_EQ(column(line, 9), " -6.087500E+01");
  EXPECT_EQ(column(line, 10), "  1.217500E+02");
  EXPECT_EQ(column(line, 11), "      Infinity");
  EXPECT_EQ(column(line, 12), "           NaN");
  EXPECT_EQ(column(line, 13), "  3.043750E+01");
}

TEST(ZoneBudget, ReachOutsideTheGridFaultsAfterTheCellPass) {
  struct Case {
    int row, col;
    std::string cause;
  };
  for (const Case& c : std::vector<Case>{
           {0, 5, "Index '0' of dimension 2 of array 'ibound' below lower bound of 1"},
           {181, 0, "Index '181' of dimension 2 of array 'ibound' above upper bound of 180"},
           {5, 0, "Index '0' of dimension 1 of array 'ibound' below lower bound of 1"},
           {5, 336, "Index '336' of dimension 1 of array 'ibound' above upper bound of 335"},
       }) {
    Budget s;
    (*s.ibound)(1, 1) = 1;
    s.step->well(1, 1) = 43560.0;
    s.step->reaches.srow[kReaches - 1] = c.row;  // in any zone, even the last reach is looked up
    s.step->reaches.scol[kReaches - 1] = c.col;
    const ZoneBudget budget(*s.ibound);
    YearSums sums{};
    try {
      budget.add_time_step(*s.step, sums);
      ADD_FAILURE() << "no fault for " << c.cause;
    } catch (const common::Fault& f) {
      EXPECT_EQ(f.cause, c.cause);
      EXPECT_EQ(f.unit, -1);
    }
    EXPECT_EQ(sums.sumw, 43560.0 * results::kAcreFootFactor);
  }
}

// End to end over 1939 (and into 1940 where a fault is wanted).

struct BudgetRun {
  TempDir dir;
  Parameters p;
  std::string listing;
  ModelOutput model;
};

// Writes the whole input of a run: parameters, zone mask, listing and model output, with the same
// data in every step. Set b.p before the call, since results.par is written here; a later change
// needs the file written again. Three steps fill 1939, and 36 more fill 1940.
void prepare(BudgetRun& b, const std::vector<std::pair<int, int>>& zone1, int steps,
             const std::function<std::string(int)>& reach_line, const BudgetStep& step) {
  b.p.budget = "BUDGET";
  write_file(b.dir / "results.par", b.p.text());
  write_file(b.dir / "zones.dat", zone_mask_with_zone1(zone1));
  for (int s = 1; s <= steps; ++s) {
    b.listing += listing_step("S", reach_line);
    b.model.add_budget_step(step);
  }
  write_file(b.dir / "case1.sbd", b.listing);
  b.model.write(b.dir.path(), "case1");
}


// A reach in row 1, column 1 with every flow zero. It adds nothing even where cell (1, 1) is in
// zone 1.
std::string plain_reach(int) { return "1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0"; }

TEST(ZoneBudget, YearLinesEndToEnd) {
  // 1939 sums December only. Every year starts from zero: the 1940 line sums its
  // own 36 steps only, and its face sums do not go on from the reversed sums of 1939.
  struct Year {
    std::string year, pumping, right_face, into_stream;
  };
  struct Case {
    std::string program, years;
    int steps;
    std::vector<Year> lines;
  };
  // Two cells, each adding 100 a step to the right-face sum: 600 for three steps, reversed.
  const Year december_1939{" 1939", " -3.043750E+01", " -1.397498E-01", "  3.043750E+01"};
  const std::vector<Case> cases = {
      {"Pelmark", "1939 1939", 3, {december_1939}},
      {"Pelvarro", "1939 1940", 39, {december_1939, {" 1940", " -3.652500E+02", " -1.676997E+00", "  3.652500E+02"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.years);
    BudgetRun b;
    b.p.years = c.years;
    BudgetStep step;
    step.well = [](int col, int row) { return col == 4 && row == 3 ? -43560.0 : 0.0; };
    step.ch = [](int, int) { return 1.0e9; };  // read to reach the next pair, never summed
    step.rtface = [](int col, int row) { return row == 3 ? col * 100.0 : 0.0; };
    prepare(b, {{4, 3}, {5, 3}}, c.steps,
            [](int k) {
              Reach r;
              r.row = 3;
              r.col = k == 1 ? 4 : 6;
              r.fis = 43560.0;
              return r.line();
            },
            step);
    auto r = run(c.program, b.dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bgt = read_file(b.dir / "case1.bgt");
    ASSERT_EQ(bgt.size(), (1 + c.lines.size()) * 175u);
    EXPECT_EQ(bgt.substr(0, 175), kSummaryHeaderLine);
    for (std::size_t y = 0; y < c.lines.size(); ++y) {
      SCOPED_TRACE(c.lines[y].year);
      const std::string line = bgt.substr(175 * (y + 1), 173);
      EXPECT_EQ(column(line, 1), c.lines[y].year);
      EXPECT_EQ(column(line, 2), c.lines[y].pumping);
      EXPECT_EQ(column(line, 6), c.lines[y].right_face);
      EXPECT_EQ(column(line, 7), kNegZero);
      EXPECT_EQ(column(line, 8), c.lines[y].into_stream);
      EXPECT_EQ(bgt.substr(175 * (y + 1) + 173, 2), "\r\n");
    }
  }
}

TEST(ZoneBudget, ReachOutsideTheGridFaultsOnlyWithTheBudget) {
  auto reach_line = [](int k) { return k == 9 ? std::string("1 0 5 1 1 0 0 0 0 0 0 0 0 0 0 0") : plain_reach(k); };
  {
    BudgetRun b;
    b.p.count = "1";
    b.p.points = {"SI 1 1 1 a"};
    prepare(b, {{1, 1}}, 3, reach_line, BudgetStep{});
    auto r = run("Pelvarro", b.dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report("Pelvarro", stmt::kReachZone,
                                  "Index '0' of dimension 2 of array 'ibound' below lower bound of 1"));
    // The step's hydrograph line comes before the zone budget of the step.
    EXPECT_EQ(read_file(b.dir / "case1.hdo").find("\r\n 1939 12"), 90u);
    EXPECT_EQ(read_file(b.dir / "case1.bgt"), kSummaryHeaderLine);
  }
  {
    BudgetRun b;
    prepare(b, {{1, 1}}, 3, reach_line, BudgetStep{});
    b.p.budget = "off";
    write_file(b.dir / "results.par", b.p.text());
    auto r = run("Pelvarro", b.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(b.dir / "case1.bgt"));
  }
}

TEST(ZoneBudget, FaultInMidYearKeepsTheEarlierYears) {
  BudgetRun b;
  b.p.years = "1939 1940";
  BudgetStep step;
  step.et = [](int c, int r) { return c == 1 && r == 1 ? 43560.0 : 0.0; };
  prepare(b, {{1, 1}}, 4, plain_reach, step);
  // The listing holds four steps; the budget files three only.
  b.model = ModelOutput{};
  for (int s = 1; s <= 3; ++s) b.model.add_budget_step(step);
  b.model.write(b.dir.path(), "case1");
  auto r = run("Pelmark", b.dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kWellPairHeader, 11, "case1.wbd", "End of file"));
  const std::string bgt = read_file(b.dir / "case1.bgt");
  ASSERT_EQ(bgt.size(), 2u * 175u);
  EXPECT_EQ(column(bgt.substr(175), 4), "  3.043750E+01");
}

TEST(ZoneBudget, MasksOfTheSameZoneOneGiveTheSameSummary) {
  // Codes 2 to 9 count as 0; a mask whose lines carry surplus characters and end at
  // lone CRs gives the zones of the same mask with plain line ends.
  auto lone_carriage_returns = [](const std::string& mask) {
    std::string lone;
    for (char ch : mask) lone += ch == '\n' ? std::string("-x\r") : std::string(1, ch);
    return lone;
  };
  BudgetStep faces;
  faces.well = [](int c, int r) { return c * 1.0 + r * 0.001; };
  faces.storage = [](int c, int r) { return -c * 3.0 + r; };
  faces.rtface = [](int c, int r) { return c * c * 0.5 - r; };
  faces.ftface = [](int c, int r) { return r * r * 0.25 + c; };
  auto spread_reach = [](int k) {
    Reach r;
    r.row = 1 + k % 180;
    r.col = 1 + k % 335;
    r.fos = k;
    return r.line();
  };
  BudgetStep wells;
  wells.well = faces.well;
  wells.rtface = faces.rtface;
  const std::string three_cells = zone_mask_with_zone1({{4, 3}, {335, 180}, {1, 2}});
  struct Case {
    std::string what, program, mask, same_mask;
    BudgetStep step;
    std::function<std::string(int)> reach_line;
  };
  const std::vector<Case> cases = {
      {"codes 2 to 9", "Pelmark", zone_mask([](int c, int r) { return (c + r) % 10; }),
       zone_mask([](int c, int r) { return (c + r) % 10 == 1 ? 1 : 0; }), faces, spread_reach},
      {"lone CRs", "Pelmark", three_cells, lone_carriage_returns(three_cells), wells, plain_reach},
      {"lone CRs", "Pelvarro", three_cells, lone_carriage_returns(three_cells), wells, plain_reach},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ": " + c.what);
    std::string summary[2];
    for (int same = 0; same < 2; ++same) {
      BudgetRun b;
      prepare(b, {}, 3, c.reach_line, c.step);
      write_file(b.dir / "zones.dat", same ? c.same_mask : c.mask);
      auto r = run(c.program, b.dir);
      ASSERT_EQ(r.status, 0) << r.err;
      summary[same] = read_file(b.dir / "case1.bgt");
    }
    EXPECT_EQ(summary[1], summary[0]);
    EXPECT_NE(column(summary[0].substr(175), 2), kZero);
  }
}

}  // namespace
