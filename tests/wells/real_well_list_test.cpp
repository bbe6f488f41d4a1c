// A real Well package input as the model well list: one header line put before
// it, its 12-well block as the leading block, its period block repeated for 817
// periods.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"

using namespace well_study;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

std::string twrip_as_model_well_list() {
  const std::string text = read_file(testing_support::real_file("twrip.wel"));
  // 3 header lines and 12 wells, then the period: count line, 3 wells, trailing line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  EXPECT_EQ(lines.size(), 20u);
  std::string s = "one header line put first\r\n";
  for (std::size_t i = 0; i < 15; ++i) s += lines[i];
  for (int isp = 1; isp <= 817; ++isp)
    for (std::size_t i = 15; i < 20; ++i) s += lines[i];
  return s;
}

TEST(RealWellList, TwripRepeatedForEveryPeriod) {
  if (!testing_support::has_real_files()) GTEST_SKIP() << "no real model files";
  for (const char* program : {"Ostrelly", "Ostrund"}) {
    const bool ostrund = std::string(program) == "Ostrund";
    TempDir dir;
    Parameters p;
    p.mxwell = 12;
    write_study(dir.path(), p, cell_file(), WellList{});
    write_file(dir / "model.wel", twrip_as_model_well_list());
    auto r = run_program(program, {"p.par"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> head = {
        "one header line put first                         ",
        "PARAMETER 1 12                                    ",
        "        15         0    MXWELL,IWELBD             ",
        "WELL1 Q  1.0 12                                   "};
    for (const char* rc : {"   9   8", "   9  10", "   9  12", "   9  14", "  11   8", "  11  10",
                           "  11  12", "  11  14", "  13   8", "  13  10", "  13  12", "  13  14"})
      head.push_back(std::string("   1") + rc + "            -5.00000");
    std::map<int, ExpectedPeriod> periods;
    std::map<int, std::string> counts;
    for (int isp = 1; isp <= 817; ++isp) {
      periods[isp] = {"    3", "1",
                      {ostrund ? "   1   5  11 -5.000000E+00" : "   3   5  11 -5.000000E+00",
                       ostrund ? "   1   4   6 -5.000000E+00" : "   2   4   6 -5.000000E+00",
                       ostrund ? "   1   6  12 -5.000000E+00" : "   2   6  12 -5.000000E+00"},
                      "WELL1"};
      counts[isp] = "    3    3    0";
    }
    EXPECT_EQ(read_file(dir / "scenario.wel"), expected_list(head, periods)) << program;
    for (auto& [isp, period] : periods) period.records.clear();  // no basin cells
    EXPECT_EQ(read_file(dir / "basin.wel"), expected_list({}, periods, true)) << program;
    EXPECT_EQ(read_file(dir / "counts.txt"), expected_counts(counts)) << program;

    // The echoes, the heading and one line for each of the 69 Decembers.
    std::vector<std::string> console;
    for (std::size_t at = 0; at < r.out.size();) {
      std::size_t end = r.out.find("\r\n", at);
      console.push_back(r.out.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(console.size(), 4u + 69u);
    EXPECT_EQ(console[1], " mxwell =           12");
    // sumNeg, after two integers, three doubles, an integer and four doubles.
    const std::size_t sum_neg = 24 + 3 * 26 + 12 + 4 * 26;
    // December 1939 alone: three wells of -5 cubic feet per day.
    EXPECT_EQ(console[4].substr(0, 24), "           1        1939");
    EXPECT_EQ(console[4].substr(sum_neg, 26), "  -1.0481232782369145E-002");
    // 1940: 36 wells.
    EXPECT_EQ(console[5].substr(sum_neg, 26), " -0.12577479338842976     ");
    EXPECT_EQ(console.back().substr(0, 24), "         817        2007");
  }
}

}  // namespace
