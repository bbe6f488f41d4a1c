// One small study whose every output record was worked out by hand from the
// rules (acre-feet with the factor 30.4375 / 43560, the sums added well by well),
// run through Ostrelly and Ostrund.

#include <gtest/gtest.h>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"

using namespace well_study;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

// Scenario 1 from 1960, half rates for curtailed wells; one augmentation well in
// layer 4 at (row 3, column 4), half of the flow, in Decembers of 1939 (2 cfs)
// and 2007 (-1.5 cfs).
Parameters golden_parameters() {
  // The fraction and the flows are held as text, so the study file carries these very characters
  // and the programs do the conversion to numbers themselves.
  Parameters p;
  // This is the length of the leading block, so it has to match the two leading wells of
  // golden_wells(); otherwise the records after the block would be read as the wrong kind.
  p.mxwell = 2;
  p.iscen = 1;
  p.scenario_name = "golden";
  // Scenario 1 has no test on this year: its curtailment begins in 1958, so the wells of 1958 are
  // halved although the start is given as 1960.
  p.iyrstart = 1960;
  p.frac = "0.5";
  p.naug = 1;
  // Months count from 0 here, so index 11 is December. Period 1 is December 1939 and each later
  // year takes twelve periods, which makes 217 December 1957, 218 January 1958, 229 December 1958
  // and 817 December 2007.
  p.monaug[11] = 1;
  // A flow becomes a daily rate through 86400 seconds and the well's fraction: 2.0 * 86400 * 0.5 =
  // 86400 cubic feet per day, or 60.37 acre-feet, and -1.5 gives -64800, or -45.28 acre-feet.
  p.augflow = {{1939, "2.0"}, {2007, "-1.5"}};
  p.wells = {{4, 3, 4, 0.5}};
  return p;
}

// Cell (5, 2) in the district and the basin, (6, 2) and the augmentation well's
// cell (4, 3) in the basin.
std::string golden_cells() {
  CellValues district_basin;
  district_basin.inrx47 = 1;
  district_basin.tzobsn = 50;
  CellValues basin;
  basin.tzobsn = 50;
  // Cells are keyed by column, then row, the reverse of the well records: {5, 2} is the cell of "2
  // 2 5 -1000.0", which gives layer, row, column and rate.
  return cell_file({{{5, 2}, district_basin}, {{6, 2}, basin}, {{4, 3}, basin}});
}

WellList golden_wells() {
  WellList w;
  w.headers = {"golden header", "a header line longer than fifty characters, cut at fifty",
               "", "last header"};
  w.leading = {"3 10 20 -500.0", "2 1 1 12.5"};
  w.periods[1] = {"2 0", {"2 2 5 -1000.0", "2 2 6 200.0"}, "t1939"};
  // A negative count has no records after it, and the expected lists and counts carry the -1
  // through as it is.
  w.periods[2] = {"-1 x", {}, "end"};
  // This well gives cell (6, 2) a 1957 total of -1.40 acre-feet. Its magnitude is not below one,
  // so the cell is not junior later, while (5, 2) has no 1957 well and is junior from 1958 on.
  w.periods[217] = {"1 'december 1957'", {"2 2 6 -2000.0"}, "end"};
  w.periods[218] = {"2 jan58", {"2 2 5 -1000.0", "2 2 6 -1000.0"}, "end"};
  w.periods[229] = {"1 dec58", {"2 2 5 -300.0"}, "end"};
  // A positive rate is curtailed like a negative one: 100 becomes 50.
  w.periods[817] = {"1 last", {"2 2 5 100.0"}, "final"};
  return w;
}

const char* const kConsole =
    " Open p.par\n"
    " mxwell =            2\n"
    " Scenario            1 : golden\n";

// A rate of 1000 cubic feet per day is 0.69875 acre-feet for the month, so -1000 and 200 give
// sumNeg -0.69875, sumPos 0.13975 and sumAll -0.55900. The augmentation well appears in sumAug but
// not in the count of 2 or the other sums.
const char* const kLine1939 =
    "           1        1939   0.0000000000000000      -0.69874885215794302  "
    "      0.0000000000000000                2  0.13974977043158862      -0.55899908172635437  "
    "      0.0000000000000000       0.13974977043158862      -0.69874885215794302  "
    "    -0.55899908172635437      -0.55899908172635437        0.0000000000000000  "
    "      60.371900826446279     ";
const char* const kLine1957 =
    "         217        1957   0.0000000000000000        0.0000000000000000  "
    "      0.0000000000000000                1   0.0000000000000000       -1.3974977043158860  "
    "      0.0000000000000000        0.0000000000000000       -1.3974977043158860  "
    "     -1.3974977043158860       -1.3974977043158860        0.0000000000000000  "
    "      0.0000000000000000     ";
// The sums cover the whole year, but the count of 1 belongs to December alone. The junior cell (5,
// 2) pumps -1300 in two months, or -0.90837 acre-feet; half of that is sumExcl, and the rest joins
// the uncurtailed -0.69875 of (6, 2) in sumIncl.
const char* const kLine1958 =
    "         229        1958   0.0000000000000000      -0.90837350780532589  "
    "    -0.90837350780532589                1   0.0000000000000000       -1.6071223599632689  "
    "    -0.90837350780532589        0.0000000000000000       -1.6071223599632689  "
    "     -1.6071223599632689       -1.1529356060606060      -0.45418675390266294  "
    "      0.0000000000000000     ";
// Nonzero values below 0.1 in magnitude are written with an exponent, which also changes the
// blanks around them.
const char* const kLine2007 =
    "         817        2007   6.9874885215794311E-002   6.9874885215794311E-002  "
    " 6.9874885215794311E-002           1   6.9874885215794311E-002   6.9874885215794311E-002  "
    " 6.9874885215794311E-002   6.9874885215794311E-002   0.0000000000000000     "
    "   6.9874885215794311E-002   3.4937442607897155E-002   3.4937442607897155E-002  "
    "-45.278925619834709     ";

std::string expected_console() {
  std::string heading(" i  iyr   sumPosRX47        sumRX47           sumRX47_jr    nwell_Vedrin"
                      "            sumPosVedrin          sumVedrin             sumVedrin_jr"
                      "          sumPos            sumNeg             sumAll              sumIncl"
                      "           sumExcl            sumAug");
  // Each console line starts with the blank of free-format writing.
  return crlf(std::string(kConsole) + heading + "\n" + kLine1939 + "\n" + kLine1957 + "\n" +
              kLine1958 + "\n" + kLine2007 + "\n");
}

// The scenario and basin lists; `l` is the layer of the input wells as written.
std::map<int, ExpectedPeriod> scenario_periods(const std::string& l) {
  std::map<int, ExpectedPeriod> p;
  // The count takes in the augmentation well, which follows the input wells: two read, three
  // written.
  p[1] = {"    3", "0",
          {"   " + l + "   2   5 -1.000000E+03", "   " + l + "   2   6  2.000000E+02",
           "   4   3   4  8.640000E+04"},
          "t1939"};
  p[2] = {"   -1", "x", {}, "end"};
  p[217] = {"    1", "december 1957", {"   " + l + "   2   6 -2.000000E+03"}, "end"};
  p[218] = {"    2", "jan58",
            {"   " + l + "   2   5 -5.000000E+02", "   " + l + "   2   6 -1.000000E+03"}, "end"};
  p[229] = {"    1", "dec58", {"   " + l + "   2   5 -1.500000E+02"}, "end"};
  p[817] = {"    2", "last", {"   " + l + "   2   5  5.000000E+01", "   4   3   4 -6.480000E+04"},
            "final"};
  return p;
}

std::map<int, ExpectedPeriod> basin_periods(const std::string& l) {
  // Each of these wells lies in a basin cell, so no record drops out and the counts and texts can
  // be copied; just the records change, gaining the acre-feet of the rate as written. The
  // curtailed -500 therefore shows -0.35, not -0.70.
  std::map<int, ExpectedPeriod> p = scenario_periods(l);
  p[1].records = {"   " + l + "   2   5 -1.000000E+03       -0.70",
                  "   " + l + "   2   6  2.000000E+02        0.14",
                  "   4   3   4  8.640000E+04       60.37"};
  p[217].records = {"   " + l + "   2   6 -2.000000E+03       -1.40"};
  p[218].records = {"   " + l + "   2   5 -5.000000E+02       -0.35",
                    "   " + l + "   2   6 -1.000000E+03       -0.70"};
  p[229].records = {"   " + l + "   2   5 -1.500000E+02       -0.10"};
  p[817].records = {"   " + l + "   2   5  5.000000E+01        0.03",
                    "   4   3   4 -6.480000E+04      -45.28"};
  return p;
}

std::vector<std::string> scenario_head(const std::string& leading_layer_a,
                                       const std::string& leading_layer_b) {
  // Headers are padded or cut to fifty characters, an empty one becoming fifty blanks. Leading
  // wells keep their full rates.
  return {"golden header                                     ",
          "a header line longer than fifty characters, cut at",
          std::string(50, ' '),
          "last header                                       ",
          "   " + leading_layer_a + "  10  20          -500.00000",
          "   " + leading_layer_b + "   1   1            12.50000"};
}

// Wells read, wells written, and the first minus the second: period 1 reads 2 and writes 3, giving
// -1. Curtailment to one half removes no well, so the difference comes from augmentation wells.
const std::map<int, std::string> kCounts = {
    {1, "    2    3   -1"},   {2, "   -1   -1    0"},   {217, "    1    1    0"},
    {218, "    2    2    0"}, {229, "    1    1    0"}, {817, "    1    2   -1"},
};

// Ostrund puts the input wells, leading block included, in layer 1; the
// augmentation well keeps its own layer, and the console is the same.
TEST(GoldenStudy, OstrellyAndOstrund) {
  const struct {
    const char* program;
    const char* leading_layer_a;
    const char* leading_layer_b;
    const char* input_layer;
  } table[] = {
      {"Ostrelly", "3", "2", "2"},
      {"Ostrund", "1", "1", "1"},
  };
  for (const auto& row : table) {
    // A fresh directory for each program keeps the output of one from being compared as that of
    // the other.
    TempDir dir;
    write_study(dir.path(), golden_parameters(), golden_cells(), golden_wells());
    auto r = run_program(row.program, {"p.par"}, dir.path());
    EXPECT_EQ(r.status, 0) << row.program;
    EXPECT_EQ(r.err, "") << row.program;
    EXPECT_EQ(r.out, expected_console()) << row.program;
    EXPECT_EQ(read_file(dir / "scenario.wel"),
              expected_list(scenario_head(row.leading_layer_a, row.leading_layer_b),
                            scenario_periods(row.input_layer)))
        << row.program;
    EXPECT_EQ(read_file(dir / "basin.wel"), expected_list({}, basin_periods(row.input_layer), true))
        << row.program;
    EXPECT_EQ(read_file(dir / "counts.txt"), expected_counts(kCounts)) << row.program;
  }
}

}  // namespace
