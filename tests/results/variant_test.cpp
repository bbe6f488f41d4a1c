// Where Pelmark and Pelvarro differ, end to end: Pelmark takes the heads and the
// time labels from its head file, in every step with points; Pelvarro opens no
// head file, writes 0 for its head points and counts the labels, unless the
// budget headers give kper and kstp.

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

// December 1939 gives 3 steps and 1940 gives 36, so the listing needs 39. With no budget and no
// head file, the period label must rise by one a month and the step label run from 1 to 3 within
// it.
TEST(Variant, PelvarroCountsItsTimeLabels) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1940";
  p.count = "1";
  p.points = {"HD 1 1 1 W17"};
  write_case(dir, p);
  std::string listing;
  for (int step = 1; step <= 39; ++step) listing += plain_listing_step("STEP " + std::to_string(step));
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Every step is read, but only the three of 1939 are echoed. Numbered step names make a stray
  // echo from 1940 show up.
  EXPECT_EQ(r.out, console_start(p) + years_echo(1939, 1940) +
                       point_echo(1, "HD", 1, 1, 1, "W17") + echoes_of_step("STEP 1") +
                       echoes_of_step("STEP 2") + echoes_of_step("STEP 3"));
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], hydrograph_header({"HD_W17"}));
  EXPECT_EQ(lines[0].size(), 90u);
  // This line is spelled out blank by blank, so the column layout is checked without hline: 18
  // characters of labels and three fields of 24 make 90, the width of the header.
  EXPECT_EQ(lines[1], " 1939 12    1    1" + std::string(11, ' ') + "10.145833" +
                          std::string(15, ' ') + "10.145833" + std::string(15, ' ') + "0.0000000    ");
  EXPECT_EQ(lines[1].size(), 90u);
  EXPECT_EQ(lines[2], hline(1939, 12, 1, 2, "20.291667", "20.291667", {"0.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 1, 3, "30.437500", "30.437500", {"0.0000000"}));
  // A new month restarts the period time at 10.145833, while the total time goes on: 30.437500 +
  // 10.145833 = 40.583333.
  EXPECT_EQ(lines[4], hline(1940, 1, 2, 1, "10.145833", "40.583333", {"0.0000000"}));
  EXPECT_EQ(lines[6], hline(1940, 1, 2, 3, "30.437500", "60.875000", {"0.0000000"}));
  // The last label is period 13, one for December 1939 and twelve for 1940, and the total is 39 *
  // 10.145833... = 395.6875.
  EXPECT_EQ(lines[39], hline(1940, 12, 13, 3, "30.437500", "395.68750", {"0.0000000"}));
}

// The steps add up as 3 for 1939, 27 * 36 = 972 for 1940 to 1966 and 18 for January to June 1967.
// The exact total, 10074.8125, lies midway between two values of eight digits, so the last printed
// digit depends on how the total was accumulated.
TEST(Variant, CountedTotalTimeGrowsByRepeatedAddition) {
  // 993 steps end in June 1967; the 994th finds the listing at its end.
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1967";
  p.count = "1";
  p.points = {"SO 1 5705 1 last"};
  write_case(dir, p);
  const std::string step = slash_step();
  std::string listing;
  listing.reserve(step.size() * 993);
  for (int i = 0; i < 993; ++i) listing += step;
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelvarro", stmt::kReadListingHeader, 16, "case1.sbd", "End of file"));
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  // The header and all 993 step lines must be in the file although the run ends in a fault. Period
  // 331 is 993 / 3.
  ASSERT_EQ(lines.size(), 994u);
  EXPECT_EQ(lines[993], hline(1967, 6, 331, 3, "30.437500", "10074.813", {"0.0000000"}));
}

TEST(Variant, PelvarroTakesKperAndKstpFromTheSeventhBudgetHeader) {
  TempDir dir;
  Parameters p;
  p.years = "1939 1939";
  p.count = "1";
  p.points = {"HD 1 1 1 W1"};
  write_case(dir, p);
  std::string listing;
  ModelOutput model;
  for (int s = 1; s <= 3; ++s) {
    listing += plain_listing_step("S" + std::to_string(s));
    BudgetStep b;
    b.kstp = 10 + s;
    b.kper = 40 + s;
    // Only KSTP differs between the headers of a step, so it tells which one gives the label: 21
    // in step 1 comes from the front-face header, 11 would come from an earlier one.
    b.front_face_kstp = 20 + s;
    model.add_budget_step(b);
  }
  write_file(dir / "case1.sbd", listing);
  model.write(dir.path(), "case1");

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = console_start(p) + years_echo(1939, 1939) +
                         point_echo(1, "HD", 1, 1, 1, "W1") +
                         " write flow budget summary to case1.bgt\r\n";
  for (int s = 1; s <= 3; ++s) {
    // budget_echoes gives all seven echoes the same KSTP, so the last one is replaced. If its text
    // were not found, rfind would return npos and replace would throw.
    std::string echoes = budget_echoes(10 + s, 40 + s, s, 12, 1939);
    // The front-face header carries its own KSTP.
    echoes.replace(echoes.rfind(budget_echo(10 + s, 40 + s, " FLOW FRONT FACE", s, 12, 1939)), 56,
                   budget_echo(20 + s, 40 + s, " FLOW FRONT FACE", s, 12, 1939));
    expected += echoes + echoes_of_step("S" + std::to_string(s));
  }
  EXPECT_EQ(r.out, expected);
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  // The headers change the labels only; the period and total times are still the counted ones.
  EXPECT_EQ(lines[1], hline(1939, 12, 41, 21, "10.145833", "10.145833", {"0.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 43, 23, "30.437500", "30.437500", {"0.0000000"}));
  // No cell in zone 1: zeros, and the face sums with the sign of their reversal.
  const std::string z = "  0.000000E+00", nz = " -0.000000E+00";
  EXPECT_EQ(lines_of(read_file(dir / "case1.bgt"))[1],
            " 1939" + z + z + z + z + nz + nz + z + z + z + z + z + z);
}

TEST(Variant, PelmarkTakesTheLabelsAndHeadsFromTheHeadFile) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1939";
  p.count = "2";
  p.points = {"HD 1 20 30 W1", "SI 1 2 1 R2"};
  write_case(dir, p);
  std::string listing;
  ModelOutput model;
  for (int s = 1; s <= 3; ++s) {
    // Reach 2 carries 86400 * s cubic feet per day, which prints as s cubic feet per second:
    // 1.0000000 in step 1 and 3.0000000 in step 3.
    listing += listing_step("S", [s](int k) {
      Reach r;
      r.fis = k == 2 ? 86400.0 * s : 0.0;
      return r.line();
    });
    model.add_head_step(s + 100, 7, 1.5 * s, 1000.0 + s,
                        [s](int col, int row) { return col * 1000.0 + row + s / 8.0; });
  }
  write_file(dir / "case1.sbd", listing);
  model.write(dir.path(), "case1");

  auto r = run("Pelmark", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], hydrograph_header({"HD_W1", "SI_R2"}));
  EXPECT_EQ(lines[1], hline(1939, 12, 7, 101, "1.5000000", "1001.0000", {"30020.125", "1.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 7, 103, "4.5000000", "1003.0000", {"30020.375", "3.0000000"}));

  // A head file with fewer steps than the run asks for.
  ModelOutput short_model;
  short_model.add_head_step(1, 1, 1.0, 1.0);
  short_model.write(dir.path(), "case1");
  r = run("Pelmark", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kHeadPairHeader, 17, "case1.hds", "End of file"));
  EXPECT_EQ(lines_of(read_file(dir / "case1.hdo")).size(), 2u);
}

// Neither point needs a head, yet the read takes place. One listing step is enough, because the
// listing is read before the head pair.
TEST(Variant, PelmarkReadsTheHeadFileAlsoForReachPointsOnly) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.count = "2";
  p.points = {"SI 1 1 1 in", "SO 1 1 1 out"};
  write_case(dir, p);
  write_file(dir / "case1.sbd", plain_listing_step("S1"));
  auto r = run("Pelmark", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kHeadPairHeader, 17, "case1.hds", "End of file"));
  // The test wrote no head file, so the empty one was created by the run itself, and its first
  // read meets the end of the file.
  EXPECT_TRUE(std::filesystem::exists(dir / "case1.hds"));
  EXPECT_EQ(std::filesystem::file_size(dir / "case1.hds"), 0u);
}

// The first year lies after the last, so no step runs and no listing is needed. Opening a head
// file would leave an empty case1.hds behind, as in the Pelmark test above; the hydrograph file is
// created even without steps.
TEST(Variant, PelvarroNeedsNoHeadFile) {
  TempDir dir;
  Parameters p;
  p.years = "1940 1939";
  p.count = "1";
  p.points = {"HD 1 2 3 W1"};
  write_case(dir, p);
  auto r = run("Pelvarro", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, console_start(p) + years_echo(1940, 1939) + point_echo(1, "HD", 1, 2, 3, "W1") +
                       " write flow budget summary to case1.bgt\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "case1.hds"));
  EXPECT_TRUE(std::filesystem::exists(dir / "case1.hdo"));
}

}  // namespace
