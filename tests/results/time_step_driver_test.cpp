// The time-step driver end to end: the steps of each year, the reads of a step in
// their order, the hydrograph lines with the time labels of Pelmark and Pelvarro,
// the listing's header lines and reach lines, and the faults of the point values.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A general number field as the file shows it: a fixed form is right-aligned in 20
// columns and followed by 4 blanks, an exponent form fills all 24.
std::string g24(std::string_view shown) {
  const bool exponent_form = shown.find('E') != std::string_view::npos;
  const std::size_t width = exponent_form ? 24 : 20;
  std::string s(width - shown.size(), ' ');
  s += shown;
  if (!exponent_form) s += "    ";
  return s;
}

std::string num(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// One time-step line of the hydrograph file (without its record end).
std::string hline(int iyr, int imo, int kper, int kstp, std::string_view pertim,
                  std::string_view totim, const std::vector<std::string>& values) {
  std::string s = num(iyr, 5) + num(imo, 3) + num(kper, 5) + num(kstp, 5) + g24(pertim) + g24(totim);
  for (const auto& v : values) s += g24(v);
  return s;
}

std::string hydrograph_header(const std::vector<std::string>& headings) {
  std::string s = " year mo kper kstp" + std::string(18, ' ') + "PERTIM" + std::string(19, ' ') + "TOTIM";
  for (const auto& h : headings) {
    s += ' ';
    s += padded(h, 23);
  }
  return s;
}

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> v;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      v.push_back(file.substr(at) + "<no record end>");
      break;
    }
    v.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return v;
}

std::string echo_of(std::string_view header_line) { return " " + padded(header_line, 128) + "\r\n"; }

std::string echoes_of_step(std::string_view title) {
  std::string s;
  for (const auto& h : listing_header_lines(title)) s += echo_of(h);
  return s;
}

// The shortest step a listing can hold: empty header lines and reach lines that a
// slash ends at once, keeping every value of the reach table.
std::string slash_step() {
  std::string s(8, '\n');
  for (int k = 0; k < kReaches; ++k) s += "/\n";
  return s;
}

std::string hd_echo(int i, std::string_view type, int lay, int a, int b, std::string_view label) {
  return " hydrograph  " + int11(i) + " " + std::string(type) + " " + int11(lay) + " " + int11(a) +
         " " + int11(b) + " " + padded(label, 20) + "\r\n";
}

const std::string kZeroMask = zone_mask([](int, int) { return 0; });

TEST(TimeStepDriver, PelvarroCountsItsTimeLabels) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1940";
  p.count = "1";
  p.points = {"HD 1 1 1 W17"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  std::string listing;
  for (int step = 1; step <= 39; ++step) listing += plain_listing_step("STEP " + std::to_string(step));
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, console_start(p) + years_echo(1939, 1940) +
                       hd_echo(1, "HD", 1, 1, 1, "W17") + echoes_of_step("STEP 1") +
                       echoes_of_step("STEP 2") + echoes_of_step("STEP 3"));
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], hydrograph_header({"HD_W17"}));
  EXPECT_EQ(lines[0].size(), 90u);
  EXPECT_EQ(lines[1], " 1939 12    1    1" + std::string(11, ' ') + "10.145833" +
                          std::string(15, ' ') + "10.145833" + std::string(15, ' ') + "0.0000000    ");
  EXPECT_EQ(lines[1].size(), 90u);
  EXPECT_EQ(lines[2], hline(1939, 12, 1, 2, "20.291667", "20.291667", {"0.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 1, 3, "30.437500", "30.437500", {"0.0000000"}));
  EXPECT_EQ(lines[4], hline(1940, 1, 2, 1, "10.145833", "40.583333", {"0.0000000"}));
  EXPECT_EQ(lines[6], hline(1940, 1, 2, 3, "30.437500", "60.875000", {"0.0000000"}));
  EXPECT_EQ(lines[39], hline(1940, 12, 13, 3, "30.437500", "395.68750", {"0.0000000"}));
}

TEST(TimeStepDriver, CountedTotalTimeGrowsByRepeatedAddition) {
  // 993 steps end in June 1967; the 994th finds the listing at its end.
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1967";
  p.count = "1";
  p.points = {"SO 1 5705 1 last"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  const std::string step = slash_step();
  std::string listing;
  listing.reserve(step.size() * 993);
  for (int i = 0; i < 993; ++i) listing += step;
  write_file(dir / "case1.sbd", listing);

  auto r = run("Pelvarro", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 422 of file Pelvarro (unit = 16, file = 'case1.sbd')\nError: End of file\n");
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 994u);
  EXPECT_EQ(lines[993], hline(1967, 6, 331, 3, "30.437500", "10074.813", {"0.0000000"}));
}

TEST(TimeStepDriver, PelvarroTakesKperAndKstpFromTheSeventhBudgetHeader) {
  TempDir dir;
  Parameters p;
  p.years = "1939 1939";
  p.count = "1";
  p.points = {"HD 1 1 1 W1"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  std::string listing;
  ModelOutput model;
  for (int s = 1; s <= 3; ++s) {
    listing += plain_listing_step("S" + std::to_string(s));
    BudgetStep b;
    b.kstp = 10 + s;
    b.kper = 40 + s;
    b.front_face_kstp = 20 + s;
    model.add_budget_step(b);
  }
  write_file(dir / "case1.sbd", listing);
  model.write(dir.path(), "case1");

  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = console_start(p) + years_echo(1939, 1939) +
                         hd_echo(1, "HD", 1, 1, 1, "W1") +
                         " write flow budget summary to case1.bgt\r\n";
  for (int s = 1; s <= 3; ++s) {
    std::string echoes = budget_echoes(10 + s, 40 + s, s, 12, 1939);
    // The front-face header carries its own KSTP.
    echoes.replace(echoes.rfind(budget_echo(10 + s, 40 + s, " FLOW FRONT FACE", s, 12, 1939)), 56,
                   budget_echo(20 + s, 40 + s, " FLOW FRONT FACE", s, 12, 1939));
    expected += echoes + echoes_of_step("S" + std::to_string(s));
  }
  EXPECT_EQ(r.out, expected);
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], hline(1939, 12, 41, 21, "10.145833", "10.145833", {"0.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 43, 23, "30.437500", "30.437500", {"0.0000000"}));
  // No cell in zone 1: zeros, and the face sums with the sign of their reversal.
  const std::string z = "  0.000000E+00", nz = " -0.000000E+00";
  EXPECT_EQ(lines_of(read_file(dir / "case1.bgt"))[1],
            " 1939" + z + z + z + z + nz + nz + z + z + z + z + z + z);
}

TEST(TimeStepDriver, PelmarkTakesTheLabelsAndHeadsFromTheHeadFile) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1939 1939";
  p.count = "2";
  p.points = {"HD 1 20 30 W1", "SI 1 2 1 R2"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  std::string listing;
  ModelOutput model;
  for (int s = 1; s <= 3; ++s) {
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
  EXPECT_EQ(r.err, "At line 425 of file Pelmark (unit = 17, file = 'case1.hds')\nError: End of file\n");
  EXPECT_EQ(lines_of(read_file(dir / "case1.hdo")).size(), 2u);
}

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
       "At line 416 of file Pelmark (unit = 15, file = 'case1.cbb')\nError: End of file\n", first_five, 1},
      {"empty listing, empty head file", false, true, true,
       "At line 422 of file Pelmark (unit = 16, file = 'case1.sbd')\nError: End of file\n", step1_budget, 1},
      {"empty head file", false, false, true,
       "At line 425 of file Pelmark (unit = 17, file = 'case1.hds')\nError: End of file\n",
       step1_budget + echoes_of_step("S1"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Parameters p;
    p.count = "1";
    p.points = {"HD 1 2 3 W1"};
    write_file(dir / "results.par", p.text());
    write_file(dir / "zones.dat", kZeroMask);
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
    EXPECT_EQ(r.out, console_start(p) + years_echo(1939, 1939) + hd_echo(1, "HD", 1, 2, 3, "W1") +
                         " write flow budget summary to case1.bgt\r\n" + c.console);
    auto lines = lines_of(read_file(dir / "case1.hdo"));
    ASSERT_EQ(lines.size(), c.hydrograph_lines);
    if (c.hydrograph_lines == 4) {
      EXPECT_EQ(lines[1], hline(1939, 12, 7, 101, "2.5000000", "501.00000", {"33.000000"}));
      EXPECT_EQ(lines[3], hline(1939, 12, 7, 103, "7.5000000", "503.00000", {"35.000000"}));
    }
  }
}

TEST(TimeStepDriver, PelmarkReadsTheHeadFileAlsoForReachPointsOnly) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.count = "2";
  p.points = {"SI 1 1 1 in", "SO 1 1 1 out"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  write_file(dir / "case1.sbd", plain_listing_step("S1"));
  auto r = run("Pelmark", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 425 of file Pelmark (unit = 17, file = 'case1.hds')\nError: End of file\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "case1.hds"));
  EXPECT_EQ(std::filesystem::file_size(dir / "case1.hds"), 0u);
}

TEST(TimeStepDriver, YearsBeforeAndFrom1939) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1938 1939";
  p.count = "1";
  p.points = {"SI 1 1 1 R"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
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
                       hd_echo(1, "SI", 1, 1, 1, "R") + echoes);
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
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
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
                       hd_echo(1, "SI", 1, 5, 1, "five") + hd_echo(2, "SI", 1, 10, 1, "ten") +
                       hd_echo(3, "SO", 1, 10, 1, "tenout") + echoes);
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
    std::string report;
  };
  const std::vector<Case> cases = {
      {"Pelvarro", {"SI 1 5705 1 last", "SI 1 5706 1 beyond"},
       "At line 428 of file Pelvarro\n"
       "Error: Index '5706' of dimension 1 of array 'fis' above upper bound of 5705\n"},
      {"Pelvarro", {"SO 1 0 1 none", "SI 1 5706 1 beyond"},
       "At line 429 of file Pelvarro\n"
       "Error: Index '0' of dimension 1 of array 'fos' below lower bound of 1\n"},
      {"Pelvarro", {"HD 1 0 400 a"},
       "At line 427 of file Pelvarro\n"
       "Error: Index '0' of dimension 2 of array 'heads' below lower bound of 1\n"},
      {"Pelvarro", {"HD 1 181 1 a"},
       "At line 427 of file Pelvarro\n"
       "Error: Index '181' of dimension 2 of array 'heads' above upper bound of 180\n"},
      {"Pelvarro", {"HD 1 180 336 a"},
       "At line 427 of file Pelvarro\n"
       "Error: Index '336' of dimension 1 of array 'heads' above upper bound of 335\n"},
      {"Pelmark", {"HD 1 0 1 a"},
       "At line 427 of file Pelmark\n"
       "Error: Index '0' of dimension 2 of array 'heads' below lower bound of 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.count = std::to_string(c.points.size());
    p.points = c.points;
    write_file(dir / "results.par", p.text());
    write_file(dir / "zones.dat", kZeroMask);
    write_file(dir / "case1.sbd", plain_listing_step("S1"));
    ModelOutput model;
    model.add_head_step(1, 1, 1.0, 1.0);
    model.write(dir.path(), "case1");
    auto r = run(c.program, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.report);
    // The step's reads are done (its header lines echoed); its line is not written.
    EXPECT_NE(r.out.find(echo_of(" STREAM LISTING     S1")), std::string::npos);
    EXPECT_EQ(lines_of(read_file(dir / "case1.hdo")).size(), 1u);
  }
}

TEST(TimeStepDriver, LastReachLineIsReachable) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.count = "2";
  p.points = {"SI 1 5705 1 last", "SO 1 1 1 first"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  auto step = [](double scale) {
    return listing_step("S", [scale](int k) {
      Reach r;
      r.fis = k == kReaches ? 0.000123 * 86400.0 * scale : 0.0;
      r.fos = k == 1 ? -86400.0 * 1.0e9 * scale : 0.0;
      return r.line();
    });
  };
  write_file(dir / "case1.sbd", step(1) + step(2) + step(3));
  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], hline(1939, 12, 1, 1, "10.145833", "10.145833",
                            {"0.12300000E-03", "-0.10000000E+10"}));
  EXPECT_EQ(lines[2], hline(1939, 12, 1, 2, "20.291667", "20.291667",
                            {"0.24600000E-03", "-0.20000000E+10"}));
}

TEST(TimeStepDriver, ValuesThatAReachLineLeavesKeepThoseOfTheStepBefore) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.count = "2";
  p.points = {"SI 1 3 1 in", "SO 1 3 1 out"};
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  auto step = [](const std::string& third) {
    return listing_step("S", [&](int k) { return k == 3 ? third : std::string("1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0"); });
  };
  // A null value keeps the inflow of step 1, a slash keeps everything of step 2.
  write_file(dir / "case1.sbd", step("1 1 1 1 1 8640 0 172800 0 0 0 0 0 0 0 0") + step("1,1,1,1,1,,0,86400/") +
                                    step("/"));
  auto r = run("Pelvarro", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = lines_of(read_file(dir / "case1.hdo"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], hline(1939, 12, 1, 1, "10.145833", "10.145833", {"0.10000000", "2.0000000"}));
  EXPECT_EQ(lines[2], hline(1939, 12, 1, 2, "20.291667", "20.291667", {"0.10000000", "1.0000000"}));
  EXPECT_EQ(lines[3], hline(1939, 12, 1, 3, "30.437500", "30.437500", {"0.10000000", "1.0000000"}));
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
    write_file(dir / "results.par", p.text());
    write_file(dir / "zones.dat", kZeroMask);
    write_file(dir / "case1.sbd", listing_step("S", [&](int k) {
                 return k == 77 ? c.line : std::string("1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0");
               }));
    auto r = run("Pelvarro", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "At line 424 of file Pelvarro (unit = 16, file = 'case1.sbd')\nError: " +
                         c.cause + "\n");
  }
}

TEST(TimeStepDriver, NoPointsAndNoBudgetStillReadsTheListing) {
  TempDir dir;
  Parameters p;
  p.budget = "";
  p.years = "1940 1940";
  write_file(dir / "results.par", p.text());
  write_file(dir / "zones.dat", kZeroMask);
  std::string listing;
  for (int s = 1; s <= 35; ++s) listing += slash_step();
  write_file(dir / "case1.sbd", listing);
  auto r = run("Pelmark", dir);
  // The 36th step of 1940 is missing; no head file is needed or created.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 422 of file Pelmark (unit = 16, file = 'case1.sbd')\nError: End of file\n");
  EXPECT_EQ(r.out, console_start(p) + years_echo(1940, 1940));
  EXPECT_FALSE(std::filesystem::exists(dir / "case1.hds"));
  EXPECT_FALSE(std::filesystem::exists(dir / "case1.hdo"));
}

}  // namespace
