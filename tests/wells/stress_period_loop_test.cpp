// The stress-period loop end to end: the records of the three lists, the period
// count file, the annual console summary and the loop's faults.

#include <gtest/gtest.h>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"
#include "wells/statements.h"

using namespace well_study;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;
using testing_support::write_file;
namespace stmt = wells::stmt;

namespace {

const std::string kModelList = " (unit = 21, file = 'model.wel')";
const std::string kEchoes = " Open p.par\n mxwell =            0\n Scenario            0 : base\n";
const std::string kHeading =
    " i  iyr   sumPosRX47        sumRX47           sumRX47_jr    nwell_Vedrin            sumPosVedrin"
    "          sumVedrin             sumVedrin_jr          sumPos            sumNeg             sumAll"
    "              sumIncl           sumExcl            sumAug";

// A test fills in the parameters, cells and wells, then run() writes all input files and starts
// the program. Changes made after run() have no effect until it is called again.
struct Study {
  TempDir dir;
  Parameters p;
  // The key holds the third value of a well record first and the second value after it: the well
  // "3 10 20" lies in cells[{20, 10}].
  std::map<std::pair<int, int>, CellValues> cells;
  WellList wells;
  testing_support::ProgramResult run(const char* program = "Ostrelly") {
    write_study(dir.path(), p, cell_file(cells), wells);
    return run_program(program, {"p.par"}, dir.path());
  }
  std::string file(const char* name) const { return read_file(dir / name); }
  // The console lines after the echoes and the heading.
  std::vector<std::string> annual_lines(const std::string& out) const {
    // Splits at carriage return and line feed, then skips four lines, three echoes and the
    // heading. The output must therefore reach the heading, and its lines must all end that way.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size()) {
      std::size_t end = out.find("\r\n", at);
      lines.push_back(out.substr(at, end - at));
      at = end + 2;
    }
    return std::vector<std::string>(lines.begin() + 4, lines.end());
  }
};

// Setting tzobsn to 50 is what makes a cell count as a basin cell in these tests; wells in cells
// left at the defaults do not appear in the basin list.
CellValues basin_cell() {
  CellValues v;
  v.tzobsn = 50;
  return v;
}

TEST(WellLists, ExampleRecords) {
  for (const char* program : {"Ostrelly", "Ostrund"}) {
    // Ostrund writes layer 1 for input wells whatever layer they were read with; Ostrelly keeps
    // the layer.
    const std::string l = std::string(program) == "Ostrund" ? "1" : "3";
    Study s;
    s.p.mxwell = 1;
    s.cells[{20, 10}] = basin_cell();
    s.wells.leading = {"3 10 20 -500.0"};
    s.wells.periods[2] = {"3 0", {"3 10 20 -500.0", "3 11 20 -500.0", "3 10 21 7.0"}, "end"};
    s.wells.periods[3] = {"-1 neg", {}, "end"};
    auto r = s.run(program);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> head = default_head();
    // The leading block is written in fixed notation with five decimals, while period records use
    // an exponent.
    head.push_back("   " + l + "  10  20          -500.00000");
    std::map<int, ExpectedPeriod> scenario;
    scenario[2] = {"    3", "0",
                   {"   " + l + "  10  20 -5.000000E+02", "   " + l + "  11  20 -5.000000E+02",
                    "   " + l + "  10  21  7.000000E+00"}};
    // A negative count means no well records, but it is carried unchanged into the period header
    // and the count file.
    scenario[3] = {"   -1", "neg", {}};
    EXPECT_EQ(s.file("scenario.wel"), expected_list(head, scenario));
    // The period header of January 1940, exactly.
    EXPECT_NE(s.file("scenario.wel").find("\r\n    3 0" + std::string(49, ' ') + " 01/1940\r\n"),
              std::string::npos);
    std::map<int, ExpectedPeriod> basin = scenario;
    // Only the well in the basin cell is listed, though the header still gives the scenario list's
    // count of 3. The extra column is the flow times about 6.98749e-4: -500 gives -0.349, printed
    // as -0.35.
    basin[2].records = {"   " + l + "  10  20 -5.000000E+02       -0.35"};
    EXPECT_EQ(s.file("basin.wel"), expected_list({}, basin, true));
    // The columns are the wells read, the wells written and the first minus the second.
    EXPECT_EQ(s.file("counts.txt"), expected_counts({{2, "    3    3    0"}, {3, "   -1   -1    0"}}));
    EXPECT_EQ(r.out, crlf(" Open p.par\n mxwell =            1\n Scenario            0 : base\n") +
                         kHeading + "\r\n");
  }
}

TEST(WellLists, CountAndTrailingLinesTakeTheirValueWhereTheReadFindsIt) {
  Study s;
  // The count alone: its text is the first value of the next line, whose rest is
  // skipped; an empty trailing line takes the next line that holds a value.
  s.wells.periods[1] = {"1\n'next line' rest", {"1 1 1 1.0"}, "\n   \n'trailing text' more"};
  // The header text is cut at fifty characters and the trailing text at eighty, so both limits are
  // exceeded within one period.
  s.wells.periods[2] = {"0 'a text longer than fifty characters to see the header cut at fifty'",
                        {}, "'a trailing line that is longer than eighty characters: the text buffer keeps eighty'"};
  auto r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<int, ExpectedPeriod> scenario;
  scenario[1] = {"    1", "next line", {"   1   1   1  1.000000E+00"}, "trailing text"};
  scenario[2] = {"    0", "a text longer than fifty characters to see the header cut at fifty", {},
                 "a trailing line that is longer than eighty characters: the text buffer keeps eighty"};
  EXPECT_EQ(s.file("scenario.wel"), expected_list(default_head(), scenario));
  // Period 2 has a count of 0, and its row of zeros is what the helper expects for a period that
  // is not named.
  EXPECT_EQ(s.file("counts.txt"), expected_counts({{1, "    1    1    0"}}));
}

// Header text and trailing line share one buffer, and well records share one set of values that
// lasts across periods. The periods build on each other, so changing one record alters what later
// ones inherit.
TEST(WellLists, NullValuesAndSlashesKeepWhatTheLoopHeld) {
  for (const char* program : {"Ostrelly", "Ostrund"}) {
    const bool ostrund = std::string(program) == "Ostrund";
    Study s;
    s.p.mxwell = 1;
    s.wells.leading = {"4 5 6 7.0"};
    // A well record takes what it leaves out from the record read before it (the
    // leading block's last included); the count from the count line before it; the
    // text buffer keeps its content through a null value or a slash.
    s.wells.periods[1] = {"1 first", {",,, 5.0"}, ","};
    // The count is given and the text is null, so "first" from period 1 is kept; the slash in the
    // trailing line keeps it once more.
    s.wells.periods[2] = {"0,,", {}, "/"};
    // The second record gives just the layer and the flow; 8 and 7 come from the record before it,
    // which makes 1 8 7 -2.5.
    s.wells.periods[3] = {"2 second", {"9 8 7 9.0", "1,,,-2.5 remark"}, "end"};
    // The null count repeats the 2 of period 3, and the slash repeats the whole last well, 1 8 7
    // -2.5, before 3 2 1 1 is read.
    s.wells.periods[4] = {", again", {"/", "3 2 1 1"}, "end"};
    // The slash leaves the text null, so the header shows "end", the trailing line of period 4.
    s.wells.periods[5] = {"0 /", {}, "next"};
    auto r = s.run(program);
    ASSERT_EQ(r.status, 0) << r.err;
    auto layer = [&](const char* l) { return std::string(ostrund ? "1" : l); };
    std::vector<std::string> head = default_head();
    head.push_back("   " + layer("4") + "   5   6             7.00000");
    std::map<int, ExpectedPeriod> scenario;
    scenario[1] = {"    1", "first", {"   " + layer("4") + "   5   6  5.000000E+00"}, "first"};
    scenario[2] = {"    0", "first", {}, "first"};
    scenario[3] = {"    2", "second",
                   {"   " + layer("9") + "   8   7  9.000000E+00", "   1   8   7 -2.500000E+00"}, "end"};
    scenario[4] = {"    2", "again",
                   {"   1   8   7 -2.500000E+00", "   " + layer("3") + "   2   1  1.000000E+00"}, "end"};
    scenario[5] = {"    0", "end", {}, "next"};
    EXPECT_EQ(s.file("scenario.wel"), expected_list(head, scenario)) << program;
    EXPECT_EQ(s.file("counts.txt"),
              expected_counts({{1, "    1    1    0"}, {3, "    2    2    0"}, {4, "    2    2    0"}}))
        << program;
  }
}

TEST(WellLists, DroppedWellsLowerTheCountAndTheBasinHeaderCarriesIt) {
  Study s;
  s.p.iscen = 1;
  // With frac at 0 nothing of a junior well's pumping remains, so both wells are dropped. The cell
  // is junior because the study has no December 1957 wells.
  s.p.frac = "0";
  s.cells[{7, 7}] = basin_cell();
  const int isp = period_of(1960, 3);
  s.wells.periods[isp] = {"2 0", {"1 7 7 -10.0", "1 7 7 -20.0"}, "end"};
  auto r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<int, ExpectedPeriod> periods;
  // The header carries the 0 wells kept, not the 2 read, in both lists; the count file shows both
  // numbers and the difference.
  periods[isp] = {"    0", "0", {}};
  EXPECT_EQ(s.file("scenario.wel"), expected_list(default_head(), periods));
  EXPECT_EQ(s.file("basin.wel"), expected_list({}, periods, true));
  EXPECT_EQ(s.file("counts.txt"), expected_counts({{isp, "    2    0    2"}}));
}

// The study pumps one basin cell in June 1957 and again in January 1958. With wells in December
// 1957 the earlier pumping is recorded and the 1958 well stays; without them the cell is junior
// and the well is dropped.
TEST(JuniorCells, NoSnapshotWithoutDecember1957WellsMakesEveryCellJunior) {
  for (bool december_has_wells : {false, true}) {
    Study s;
    s.p.iscen = 1;
    s.p.frac = "0";
    s.cells[{30, 40}] = basin_cell();
    s.wells.periods[period_of(1957, 6)] = {"1 0", {"1 40 30 -5000.0"}, "end"};  // -3.49 acre-feet
    // The December well lies in another cell. Its presence alone brings about the snapshot, which
    // then covers the pumping of June.
    if (december_has_wells) s.wells.periods[period_of(1957, 12)] = {"1 0", {"1 1 1 1.0"}, "end"};
    s.wells.periods[period_of(1958, 1)] = {"1 0", {"1 40 30 -5000.0"}, "end"};
    auto r = s.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // A row is 15 characters and a two-byte line end, so period n starts at (n - 1) * 17. January
    // 1958 is period 218, at offset 3689.
    const std::string jan58 = s.file("counts.txt").substr(static_cast<std::size_t>(period_of(1958, 1) - 1) * 17, 15);
    EXPECT_EQ(jan58, december_has_wells ? "    1    1    0" : "    1    0    1");
  }
}

// A December prints its line when its count is positive. Counts of 0 and -3 print nothing, and
// neither does November, so December 1942 gives the single line.
TEST(AnnualConsole, OneLineForEachDecemberWithWells) {
  Study s;
  s.wells.periods[period_of(1940, 12)] = {"0 0", {}, "end"};
  s.wells.periods[period_of(1941, 12)] = {"-3 0", {}, "end"};
  s.wells.periods[period_of(1942, 11)] = {"1 0", {"1 1 1 100.0"}, "end"};
  // November's 100.0 becomes 0.0698749 and December's -1e9 becomes -698748.85. Both must appear in
  // the December line, since the sums gather the months of the year.
  s.wells.periods[period_of(1942, 12)] = {"1 0", {"1 1 1 -1e9"}, "end"};
  auto r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  // Each of the three echoes gains a carriage return in the output, hence the 3 added to the
  // length.
  EXPECT_EQ(r.out.substr(0, kEchoes.size() + 3), crlf(kEchoes).substr(0, kEchoes.size() + 3));
  EXPECT_EQ(kHeading.size(), 250u);
  const auto lines = s.annual_lines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 348u);
  // December 1942 is period 37: December 1939 is period 1 and three years add 36.
  EXPECT_EQ(lines[0].substr(0, 24), "          37        1942");
  // sumPos of November, sumNeg of December, both input wells kept.
  EXPECT_NE(lines[0].find("  6.9874885215794311E-002  -698748.85215794307     "), std::string::npos);
}

Parameters augmentation_parameters() {
  Parameters p;
  p.naug = 2;
  // The entries run from January to December. A switch counts as on when it is exactly 1, so the 2
  // leaves February off.
  p.monaug = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // The flows of 1e-6 and -1e-6 are too small to bring in the wells; 3.0 and -0.5 do, so a
  // negative flow is accepted.
  p.augflow = {{1940, "1e-6"}, {1941, "3.0"}, {1942, "-1e-6"}, {1943, "-0.5"}};
  p.wells = {{5, 9, 9, 0.25}, {6, 8, 8, 0.75}};
  return p;
}

TEST(AugmentationWells, WellsFollowTheInputWellsInSwitchedOnMonthsOfFlowingYears) {
  for (const char* program : {"Ostrelly", "Ostrund"}) {
    Study s;
    s.p = augmentation_parameters();
    s.cells[{9, 9}] = basin_cell();
    const int jan40 = period_of(1940, 1), jan41 = period_of(1941, 1), feb41 = period_of(1941, 2);
    const int mar41 = period_of(1941, 3), dec41 = period_of(1941, 12), jan42 = period_of(1942, 1);
    const int jan43 = period_of(1943, 1);
    // One input well in each of these periods, since augmentation wells are added only where the
    // input count is positive. January 1940 and 1942 then fail on the flow, and February 1941 on
    // the switch.
    for (int isp : {jan40, jan41, feb41, jan42, jan43}) s.wells.periods[isp] = {"1 0", {"2 9 9 -10.0"}, "end"};
    s.wells.periods[mar41] = {"0 0", {}, "end"};   // switched on, but no wells
    s.wells.periods[dec41] = {"-1 0", {}, "end"};  // likewise
    auto r = s.run(program);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string l = std::string(program) == "Ostrund" ? "1" : "2";
    const std::string input = "   " + l + "   9   9 -1.000000E+01";
    std::map<int, ExpectedPeriod> scenario;
    for (int isp : {jan40, feb41, jan42}) scenario[isp] = {"    1", "0", {input}};
    // The rate is the year's flow times the well's fraction times 86400: 3.0 * 0.25 * 86400 =
    // 64800 and 3.0 * 0.75 * 86400 = 194400. Augmentation wells keep their own layer in both
    // programs.
    scenario[jan41] = {"    3", "0",
                       {input, "   5   9   9  6.480000E+04", "   6   8   8  1.944000E+05"}};
    scenario[jan43] = {"    3", "0",
                       {input, "   5   9   9 -1.080000E+04", "   6   8   8 -3.240000E+04"}};
    scenario[mar41] = {"    0", "0", {}};
    scenario[dec41] = {"   -1", "0", {}};
    EXPECT_EQ(s.file("scenario.wel"), expected_list(default_head(), scenario)) << program;
    std::map<int, ExpectedPeriod> basin = scenario;
    for (int isp : {jan40, feb41, jan42}) basin[isp].records = {input + "       -0.01"};
    // The second augmentation well, at 8 8, is not in a basin cell and so is missing here, while
    // the header count stays 3.
    basin[jan41].records = {input + "       -0.01", "   5   9   9  6.480000E+04       45.28"};
    basin[jan43].records = {input + "       -0.01", "   5   9   9 -1.080000E+04       -7.55"};
    EXPECT_EQ(s.file("basin.wel"), expected_list({}, basin, true)) << program;
    // Added wells make the difference negative: 1 read and 3 written give -2.
    EXPECT_EQ(s.file("counts.txt"),
              expected_counts({{jan40, "    1    1    0"}, {jan41, "    1    3   -2"},
                               {feb41, "    1    1    0"}, {dec41, "   -1   -1    0"},
                               {jan42, "    1    1    0"}, {jan43, "    1    3   -2"}}));
  }
}

TEST(AugmentationWells, WellOutsideTheGridFaultsAfterItsScenarioRecord) {
  Study s;
  s.p.naug = 2;
  s.p.monaug[11] = 1;
  s.p.augflow = {{1939, "1.0"}};
  s.p.wells = {{1, 5, 5, 0.5}, {1, 0, 5, 0.5}};
  s.cells[{5, 5}] = basin_cell();
  s.wells.periods[1] = {"1 0", {"1 5 5 -100.0"}, "end"};
  auto r = s.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault(stmt::kBasinTest, "", "Index '0' of dimension 2 of array 'tzobsn' below lower bound of 1"));
  const std::string header = period_header("    3", "0", 1) + "\r\n";
  EXPECT_EQ(s.file("scenario.wel"),
            crlf("header one                                        \n"
                 "header two                                        \n"
                 "header three                                      \n"
                 "header four                                       \n") +
                header +
                crlf("   1   5   5 -1.000000E+02\n"
                     "   1   5   5  4.320000E+04\n"
                     "   1   0   5  4.320000E+04\n"));
  EXPECT_EQ(s.file("basin.wel"), header + crlf("   1   5   5 -1.000000E+02       -0.07\n"
                                              "   1   5   5  4.320000E+04       30.19\n"));
  EXPECT_EQ(s.file("counts.txt"), crlf("    1    3   -2\n"));
  const auto lines = s.annual_lines(r.out);
  ASSERT_EQ(lines.size(), 1u);  // December 1939 was summed before its records were written
}

TEST(LoopFaults, WellOutsideTheGridWritesNothingOfItsPeriod) {
  const struct {
    const char* well;
    const char* cause;
  } table[] = {
      {"1 181 1 5.0", "Index '181' of dimension 2 of array 'qacftyr' above upper bound of 180"},
      {"1 0 999 5.0", "Index '0' of dimension 2 of array 'qacftyr' below lower bound of 1"},
      {"1 1 336 5.0", "Index '336' of dimension 1 of array 'qacftyr' above upper bound of 335"},
  };
  for (const auto& row : table) {
    Study s;
    s.wells.periods[2] = {"1 0", {"1 1 1 5.0"}, "end"};
    s.wells.periods[3] = {"2 0", {"1 1 1 5.0", row.well}, "end"};
    auto r = s.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault(stmt::kAddCellTotal, "", row.cause));
    std::map<int, ExpectedPeriod> p;
    p[2] = {"    1", "0", {"   1   1   1  5.000000E+00"}};
    EXPECT_EQ(s.file("scenario.wel"), expected_list(default_head(), p, false, 2));
    p[2].records.clear();  // not a basin cell
    EXPECT_EQ(s.file("basin.wel"), expected_list({}, p, true, 2));
    EXPECT_EQ(s.file("counts.txt"), expected_counts({{2, "    1    1    0"}}, 2));
  }
}

TEST(LoopFaults, StoreHoldsOneHundredThousandWellsPerPeriod) {
  Study s;
  s.wells.periods[2] = {"100000 0", std::vector<std::string>(100000, "1 2 3 4.5"), "end"};
  // The 100,001st well is stored before the 100,002nd, which is not a well, is read.
  s.wells.periods[3] = {"100002 0", std::vector<std::string>(100001, "1 2 3 4.5"), "end"};
  auto r = s.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault(stmt::kAppendWell, "",
                         "Index '100001' of dimension 2 of array 'locwell' above upper bound of 100000"));
  const std::string scenario = s.file("scenario.wel");
  const std::string p2 = period_header("*****", "0", 2) + "\r\n";
  EXPECT_NE(scenario.find(p2), std::string::npos);
  EXPECT_EQ(scenario.size(), 4 * 52 + 2 * 66 + 2 * 83 + 100000 * 28);  // nothing of period 3
  EXPECT_EQ(s.file("basin.wel"), period_header("    0", "none", 1) + "\r\n" + p2);
  EXPECT_EQ(s.file("counts.txt"), crlf("    0    0    0\n**********    0\n"));
}

TEST(LoopFaults, ModelWellListFaults) {
  const struct {
    std::string list;
    std::string report;
  } table[] = {
      {"h\nh\nh\nh\n0 x\nend\n1 x\n", fault(stmt::kReadPeriodWell, kModelList, "End of file")},
      {"h\nh\nh\nh\n0 x\nend\n0 x\n", fault(stmt::kReadTrailingLine, kModelList, "End of file")},
      {"h\nh\nh\nh\n0 x\nend\nx\n",
       fault(stmt::kReadCountLine, kModelList, "Bad integer for item 1 in list input")},
      {"h\nh\nh\nh\n1 x\n1 1 1 abc\n",
       fault(stmt::kReadPeriodWell, kModelList, "Bad real number in item 4 of list input")},
      {"h\nh\nh\nh\n1 x\n1 1.0 1 5\n",
       fault(stmt::kReadPeriodWell, kModelList, "Bad integer for item 2 in list input")},
      // A well is evaluated before the next one is read.
      {"h\nh\nh\nh\n2 x\n1 181 1 5\n1 1 1 abc\n",
       fault(stmt::kAddCellTotal, "", "Index '181' of dimension 2 of array 'qacftyr' above upper bound of 180")},
      {"h\nh\nh\nh\n2 x\n1 1 0 5\n",
       fault(stmt::kAddCellTotal, "", "Index '0' of dimension 1 of array 'qacftyr' below lower bound of 1")},
      // ... and a read that fails after a good well still ends the run with its own fault.
      {"h\nh\nh\nh\n2 x\n1 1 1 5\n1 1 1 abc\n",
       fault(stmt::kReadPeriodWell, kModelList, "Bad real number in item 4 of list input")},
      {"h\nh\nh\nh\n3 x\n1 1 1 5\n1 1 1 5\n", fault(stmt::kReadPeriodWell, kModelList, "End of file")},
  };
  for (const auto& row : table) {
    Study s;
    write_study(s.dir.path(), s.p, cell_file(), s.wells);
    write_file(s.dir / "model.wel", row.list);
    auto r = run_program("Ostrelly", {"p.par"}, s.dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.report) << row.list;
  }
}

TEST(LoopFaults, LeadingBlockIsReadFreeFormatAndNeverChecked) {
  Study s;
  // Counts well records, not lines: the three records below are spread over six lines.
  s.p.mxwell = 3;
  // Values go on over line ends; the rest of a record's last line is ignored.
  s.wells.leading = {"7 999 -4", "12345.0 ignored", "12345 1", "2", "3.25e2  remark", "-1 -1 -1 -0.0"};
  auto r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> head = default_head();
  // 999 and -4 lie outside the grid, yet the well is copied without a fault, because the leading
  // block is not looked up in the grid.
  head.push_back("   7 999  -4         12345.00000");
  // 12345 does not fit the four columns of the layer and becomes asterisks; 3.25e2 is written as
  // 325.00000.
  head.push_back("****   1   2           325.00000");
  // The sign of a negative zero survives reading and writing.
  head.push_back("  -1  -1  -1            -0.00000");
  EXPECT_EQ(s.file("scenario.wel"), expected_list(head, {}));
}

}  // namespace
