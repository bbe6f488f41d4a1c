// The time-step driver end to end: the steps of each year, the reads of a step in
// their order, the listing's header lines and reach lines, the point values and
// their faults. The time labels of Pelmark and Pelvarro are told in
// variant_test.cpp.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "results/statements.h"
#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
namespace stmt = results::stmt;

TEST(TimeStepDriver, ReadsOfAStepComeInTheirFixedOrder) {
  // Pelmark with the budget and one point: each step reads the seven budget pairs,
  // then the listing, then the head pair. A file cut short shows which read came
  // first by the fault and by the console lines written before it; with every file
  // whole, the head headers give the labels over the budget headers.
  struct Case {
    std::string what;
    bool short_cell_budget, empty_listing, empty_heads;
    std::string report;
    std::string console;
    std::size_t hydrograph_lines;
  };
  const std::string step1_budget = budget_echoes(61, 51, 1, 12, 1939);
  const std::string first_five = step1_budget.substr(0, 5 * 58);
  std::string whole_run;
  for (int s = 1; s <= 3; ++s)
    whole_run += budget_echoes(60 + s, 50 + s, s, 12, 1939) + echoes_of_step("S" + std::to_string(s));
  const std::vector<Case> cases = {
      {"every file whole", false, false, false, "", whole_run, 4},
      {"cell budget file without the face pairs", true, false, false,
       fault_report("Pelmark", stmt::kRightFacePairHeader, 15, "case1.cbb", "End of file"), first_five, 1},
      {"empty listing, empty head file", false, true, true,
       fault_report("Pelmark", stmt::kReadListingHeader, 16, "case1.sbd", "End of file"), step1_budget, 1},
      {"empty head file", false, false, true,
       fault_report("Pelmark", stmt::kHeadPairHeader, 17, "case1.hds", "End of file"),
       step1_budget + echoes_of_step("S1"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Parameters p;
    p.count = "1";
    p.points = {"HD 1 2 3 W1"};
    write_case(dir, p);
    std::string listing;
    ModelOutput model;
    for (int s = 1; s <= 3; ++s) {
      listing += plain_listing_step("S" + std::to_string(s));
      BudgetStep b;
      b.kstp = 60 + s;
      b.kper = 50 + s;
      model.add_budget_step(b);
      model.add_head_step(100 + s, 7, 2.5 * s, 500.0 + s, [s](int col, int row) { return col * 10.0 + row + s; });
    }
    if (c.short_cell_budget) {
      ModelOutput first;
      BudgetStep b;
      b.kstp = 61;
      b.kper = 51;
      first.add_budget_step(b);
      // Storage and constant head of the first step only.
      model.cbb = first.cbb.substr(0, first.cbb.size() / 2);
    }
    if (c.empty_listing) listing.clear();
    if (c.empty_heads) model.hds.clear();
    write_file(dir / "case1.sbd", listing);
    model.write(dir.path(), "case1");

    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, c.report.empty() ? 0 : 2);
    EXPECT_EQ(r.err, c.report);
    EXPECT_EQ(r.out, console_start(p) + years_echo(1939, 1939) + point_echo(1, "HD", 1, 2, 3, "W1") +
                         " write flow budget summary to case1.bgt\r\n" + c.console);
    auto lines = lines_of(read_file(dir / "case1.hdo"));
    ASSERT_EQ(lines.size(), c.hydrograph_lines);
    if (c.hydrograph_lines == 4) {
      EXPECT_EQ(lines[1], hline(1939, 12, 7, 101, "2.5000000", "501.00000", {"33.000000"}));
      EXPECT_EQ(lines[3], hline(1939, 12, 7, 103, "7.5000000", "503.00000", {"35.000000"}));
    }
  }
}

TEST(TimeStepDriver, YearsBeforeAndFrom1939) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1938 1939";
  p.count = "1";
  p.points = {"SI 1 1 1 R"};
  write_case(dir, p);
  std::string listing;
  for (int s = 1; s <= 39; ++s) {
    std::string step = slash_step();
    step.replace(3, 0, "step " + std::to_string(s));  // the fourth header line names the step
    listing += step;
  }
  write_file(dir / "case1.sbd", listing);
  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // A year before 1939 runs twelve months and echoes nothing; 1939 runs December.
  std::string echoes;
  for (int s = 37; s <= 39; ++s)
    for (int h = 0; h < 8; ++h) echoes += echo_of(h == 3 ? "step " + std::to_string(s) : "");
  EXPECT_EQ(r.out, console_start(p) + years_echo(1938, 1939) +
                       point_echo(1, "SI", 1, 1, 1, "R") + echoes);
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[1], hline(1938, 1, 1, 1, "10.145833", "10.145833", {"0.0000000"}));
  EXPECT_EQ(lines[36], hline(1938, 12, 12, 3, "30.437500", "365.25000", {"0.0000000"}));
  EXPECT_EQ(lines[37], hline(1939, 12, 13, 1, "10.145833", "375.39583", {"0.0000000"}));
}

TEST(TimeStepDriver, ListingHeaderLinesAreTakenLineByLine) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1939";
  p.count = "3";
  p.points = {"SI 1 5 1 five", "SI 1 10 1 ten", "SO 1 10 1 tenout"};
  write_case(dir, p);
  auto reach_line = [](int k) {
    Reach r;
    r.rch = k;
    r.fis = k * 8640.0;
    r.fos = k * 864.0;
    return r.line();
  };
  std::string listing;
  // Step 1: a header line longer than 128 characters, empty lines before reach 5,
  // reach 10 holding 11 values with the other five on the next line, and an empty
  // line after the last reach line, which becomes step 2's first header line.
  std::vector<std::string> h1 = listing_header_lines("S1");
  h1[1] = std::string(130, 'L') + "tail";
  h1[2] = "\t tab and blanks   ";
  for (const auto& h : h1) listing += h + "\n";
  for (int k = 1; k <= kReaches; ++k) {
    if (k == 5) listing += "\n   \n";
    if (k == 10)
      listing += "1 1 1 1 10 86400 0 172800 0 0 0\n0 0 0 0 0 99 99\n";
    else
      listing += reach_line(k) + "\n";
  }
  listing += "\n";
  std::vector<std::string> h2 = listing_header_lines("S2");
  for (int i = 1; i < 8; ++i) listing += h2[i] + "\n";
  for (int k = 1; k <= kReaches; ++k) listing += reach_line(k) + "\n";
  listing += listing_step("S3", reach_line);
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string echoes;
  for (const auto& h : h1) echoes += echo_of(h);
  echoes += echo_of("");
  for (int i = 1; i < 8; ++i) echoes += echo_of(h2[i]);
  echoes += echoes_of_step("S3");
  EXPECT_EQ(r.out, console_start(p) + years_echo(1939, 1939) +
                       point_echo(1, "SI", 1, 5, 1, "five") + point_echo(2, "SI", 1, 10, 1, "ten") +
                       point_echo(3, "SO", 1, 10, 1, "tenout") + echoes);
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], hline(1939, 12, 1, 1, "10.145833", "10.145833",
                            {"0.50000000", "1.0000000", "2.0000000"}));
  EXPECT_EQ(lines[2], hline(1939, 12, 1, 2, "20.291667", "20.291667",
                            {"0.50000000", "1.0000000", "0.10000000"}));
}

TEST(TimeStepDriver, PointIndexOutsideItsArrayFaultsInTheFirstStep) {
  struct Case {
    std::string program;
    std::vector<std::string> points;
    int statement;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"Pelvarro", {"SI 1 5705 1 last", "SI 1 5706 1 beyond"}, stmt::kInflowPointValue,
       "Index '5706' of dimension 1 of array 'fis' above upper bound of 5705"},
      {"Pelvarro", {"SO 1 0 1 none", "SI 1 5706 1 beyond"}, stmt::kOutflowPointValue,
       "Index '0' of dimension 1 of array 'fos' below lower bound of 1"},
      {"Pelvarro", {"HD 1 0 400 a"}, stmt::kHeadPointValue,
       "Index '0' of dimension 2 of array 'heads' below lower bound of 1"},
      {"Pelvarro", {"HD 1 181 1 a"}, stmt::kHeadPointValue,
       "Index '181' of dimension 2 of array 'heads' above upper bound of 180"},
      {"Pelvarro", {"HD 1 180 336 a"}, stmt::kHeadPointValue,
       "Index '336' of dimension 1 of array 'heads' above upper bound of 335"},
      {"Pelmark", {"HD 1 0 1 a"}, stmt::kHeadPointValue,
       "Index '0' of dimension 2 of array 'heads' below lower bound of 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ": " + c.cause);
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.count = std::to_string(c.points.size());
    p.points = c.points;
    write_case(dir, p);
    write_file(dir / "case1.sbd", plain_listing_step("S1"));
    ModelOutput model;
    model.add_head_step(1, 1, 1.0, 1.0);
    model.write(dir.path(), "case1");
    auto r = run(c.program, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report(c.program, c.statement, c.cause));
    // The step's reads are done (its header lines echoed); its line is not written.
    EXPECT_NE(r.out.find(echo_of(" STREAM LISTING     S1")), std::string::npos);
    EXPECT_EQ(lines_of(read_file(dir / "case1.hdo")).size(), 1u);
  }
}

TEST(TimeStepDriver, ReachPointValuesOfEachStep) {
  // SI and SO points, in cubic feet per second, from the reach lines of each step.
  struct Case {
    std::string what;
    std::vector<std::string> points;
    std::string listing;
    std::vector<std::vector<std::string>> values;  // of steps 1, 2, ...
  };
  const auto plain = [](int) { return std::string("1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0"); };
  auto scaled_step = [](double scale) {
    return listing_step("S", [scale](int k) {
      Reach r;
      r.fis = k == kReaches ? 0.000123 * 86400.0 * scale : 0.0;
      r.fos = k == 1 ? -86400.0 * 1.0e9 * scale : 0.0;
      return r.line();
    });
  };
  auto step_with_third = [&](const std::string& third) {
    return listing_step("S", [&](int k) { return k == 3 ? third : plain(k); });
  };
  const std::vector<Case> cases = {
      {"the last reach line is reachable",
       {"SI 1 5705 1 last", "SO 1 1 1 first"},
       scaled_step(1) + scaled_step(2) + scaled_step(3),
       {{"0.12300000E-03", "-0.10000000E+10"}, {"0.24600000E-03", "-0.20000000E+10"}}},
      // A null value keeps the inflow of step 1, a slash keeps everything of step 2.
      {"values that a reach line leaves keep those of the step before",
       {"SI 1 3 1 in", "SO 1 3 1 out"},
       step_with_third("1 1 1 1 1 8640 0 172800 0 0 0 0 0 0 0 0") + step_with_third("1,1,1,1,1,,0,86400/") +
           step_with_third("/"),
       {{"0.10000000", "2.0000000"}, {"0.10000000", "1.0000000"}, {"0.10000000", "1.0000000"}}},
  };
  const char* const pertim[] = {"10.145833", "20.291667", "30.437500"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.count = "2";
    p.points = c.points;
    write_case(dir, p);
    write_file(dir / "case1.sbd", c.listing);
    auto r = run("Pelvarro", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = lines_of(read_file(dir / "case1.hdo"));
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t s = 0; s < c.values.size(); ++s)
      EXPECT_EQ(lines[s + 1], hline(1939, 12, 1, static_cast<int>(s + 1), pertim[s], pertim[s], c.values[s]));
  }
}

TEST(TimeStepDriver, BadReachLineFaultsWithItsItemNumber) {
  struct Case {
    std::string line;
    std::string cause;
  };
  for (const Case& c : std::vector<Case>{
           {"1 1.5 1 1 1 0 0 0 0 0 0 0 0 0 0 0", "Bad integer for item 2 in list input"},
           {"1 1 1 1 99999999999 0 0 0 0 0 0 0 0 0 0 0", "Integer overflow while reading item 5"},
           {"1 1 1 1 1 0 0 0 0 0 x 0 0 0 0 0", "Bad real number in item 11 of list input"},
           {"1 1 1 1 1 0 0 0 0 0 2*0 0 0 0 0", "Read kind 8 REAL where kind 4 is required for item 12"},
           // The five values that are not kept are checked all the same.
           {"1 1 1 1 1 0 0 0 0 0 0 0 0 1.5.3 0 0", "Bad real number in item 14 of list input"},
           {"1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 .", "Error during floating point read"},
           {"1 1 1 1 1 0 0 0 0 0 0 1e400 -inf 0 0 0x1", "Bad real number in item 16 of list input"},
       }) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.count = "1";
    p.points = {"SI 1 1 1 a"};
    write_case(dir, p);
    write_file(dir / "case1.sbd", listing_step("S", [&](int k) {
                 return k == 77 ? c.line : std::string("1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0");
               }));
    auto r = run("Pelvarro", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report("Pelvarro", stmt::kReadReachLine, 16, "case1.sbd", c.cause));
  }
}

TEST(TimeStepDriver, NoPointsAndNoBudgetStillReadsTheListing) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1940 1940";
  write_case(dir, p);
  std::string listing;
  for (int s = 1; s <= 35; ++s) listing += slash_step();
  write_file(dir / "case1.sbd", listing);
  auto r = run("Pelmark", dir);
  // The 36th step of 1940 is missing; no head file is needed or created.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kReadListingHeader, 16, "case1.sbd", "End of file"));
  EXPECT_EQ(r.out, console_start(p) + years_echo(1940, 1940));
  EXPECT_FALSE(std::filesystem::exists(dir / "case1.hds"));
  EXPECT_FALSE(std::filesystem::exists(dir / "case1.hdo"));
}

}  // namespace
