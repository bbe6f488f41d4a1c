// The results parameter file end to end: its console lines, the files each setting
// opens or leaves alone, the hydrograph points and their failures. Most runs ask
// for no year at all ("1940 1939"), so nothing is read from the model files.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "results/model_files.h"
#include "results/results_parameters.h"
#include "results/statements.h"
#include "tests/common/pipe_like_files.h"
#include "tests/results/results_case.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace results_testing;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
namespace fs = std::filesystem;
namespace stmt = results::stmt;

// A first year after the last one makes the range empty. years_echo uses no global object of its
// own file, so this constant does not depend on the order in which files are initialized.
const std::string kNoYears = years_echo(1940, 1939);

TEST(ResultsParameters, BothProgramsStartWithTheSameProfile) {
  // The usage line names Pelmark for both programs. Wrong arguments and a missing parameter file
  // are reported on the console with status 0, not as faults.
  for (const char* program : {"Pelmark", "Pelvarro"}) {
    SCOPED_TRACE(program);
    TempDir dir;
    auto r = testing_support::run_program(program, {}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " Usage: Pelmark <parameter file>\r\n");
    r = testing_support::run_program(program, {"a", "b"}, dir.path());
    EXPECT_EQ(r.out, " Usage: Pelmark <parameter file>\r\n");
    r = testing_support::run_program(program, {"nothere.par"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " Open nothere.par\r\n Error opening nothere.par\r\n");
    EXPECT_EQ(r.err, "");
    // Checked after all three runs, so none of them may leave a file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(ResultsParameters, BudgetSwitchIsOnlyTheExactWordInColumnsOneToSix) {
  // Compares the helper with text written out by hand, so that later expectations do not rest on
  // years_echo alone.
  ASSERT_EQ(kNoYears, " read output from         1940  to         1939\r\n");
  struct Case {
    std::string line;
    bool on;
  };
  // Only the first six characters count: "BUDGETX" still switches the budget on, whereas " BUDGET"
  // is shifted by one and "BUDGE" is one letter short.
  for (const Case& c : std::vector<Case>{
           {"BUDGET", true}, {" BUDGET", false}, {"budget", false}, {"Budget", false},
           {"BUDGETX", true}, {"BUDGE", false}, {"", false}}) {
    SCOPED_TRACE("budget line '" + c.line + "'");
    TempDir dir;
    Parameters p;
    p.budget = c.line;
    p.years = "1940 1939";
    write_case(dir, p);
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expected = console_start(p) + kNoYears;
    if (c.on) expected += " write flow budget summary to case1.bgt\r\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(fs::exists(dir / "case1.sbd"));
    // The test writes none of these files itself, so their presence afterwards shows that the run
    // opened them. case1.sbd is there with either setting.
    for (const char* ext : {".wbd", ".rbd", ".ebd", ".cbb"})
      EXPECT_EQ(fs::exists(dir / (std::string("case1") + ext)), c.on) << ext;
    EXPECT_EQ(fs::exists(dir / "case1.bgt"), c.on);
    if (c.on) {
      // With no year to sum up, the summary consists of its header line alone.
      EXPECT_EQ(read_file(dir / "case1.bgt"), kSummaryHeaderLine);
    }
    EXPECT_FALSE(fs::exists(dir / "case1.hds"));
    EXPECT_FALSE(fs::exists(dir / "case1.hdo"));
  }
}

TEST(ResultsParameters, PointCountThatGivesNoPoints) {
  // Zero, negative, missing or not an integer: no point, no head file, no
  // hydrograph file, and the run goes on with the mask and the summary.
  for (std::string count : {"0", "-3", "", "x", "2.5", "99999999999"}) {
    SCOPED_TRACE("count '" + count + "'");
    TempDir dir;
    Parameters p;
    p.years = "1940 1939";
    // Where a count is given, a valid point line follows it, so a count mistaken for 1 or more
    // would show as an extra echo and a case1.hdo.
    p.count = count;
    // With no record 5 the file ends where the count should stand.
    if (!count.empty()) p.points = {"HD 1 2 3 W1"};
    write_case(dir, p);
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, console_start(p) + kNoYears + " write flow budget summary to case1.bgt\r\n");
    EXPECT_FALSE(fs::exists(dir / "case1.hds"));
    EXPECT_FALSE(fs::exists(dir / "case1.hdo"));
  }
}

TEST(ResultsParameters, PointsAreEchoedAndNameTheHydrographColumns) {
  TempDir dir;
  Parameters p;
  p.budget = "none";
  p.years = "1940 1939";
  p.count = "4";
  // The second line shows that commas separate values, that quotes keep the blank inside a label
  // and that the rest of the line is ignored. The count of 4 ends the reading before the last
  // line.
  p.points = {
      "HD 1 10 20 W17",
      "SO,2,5705,33,'out flow'  remark",
      "HDX 3 4 5",                   // type cut to two characters; label on the next line
      "LabelOnNextLine",
      "SI 1 7 8 abcdefghijklmnopqrstuvwxy",  // 25 characters: the first 20 kept
      "HD 9 9 9 never read",
  };
  write_case(dir, p);
  // Old content that must be gone after a run that succeeds. The tests with failing points check
  // the opposite.
  write_file(dir / "case1.hdo", "old content\n");
  auto r = run("Pelmark", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, console_start(p) + kNoYears + point_echo(1, "HD", 1, 10, 20, "W17") +
                       point_echo(2, "SO", 2, 5705, 33, "out flow") +
                       point_echo(3, "HD", 3, 4, 5, "LabelOnNextLine") +
                       point_echo(4, "SI", 1, 7, 8, "abcdefghijklmnopqrst"));
  // Pins the helper's own width: 84 characters and CR LF.
  EXPECT_EQ(point_echo(1, "HD", 1, 10, 20, "W17").size(), 84u + 2u);
  const std::string header = " year mo kper kstp" + std::string(18, ' ') + "PERTIM" +
                             std::string(19, ' ') + "TOTIM" + " HD_" + padded("W17", 20) +
                             " SO_" + padded("out flow", 20) + " HD_" +
                             padded("LabelOnNextLine", 20) + " SI_abcdefghijklmnopqrst";
  // 66 characters for the time columns and 24 for each of four points, 162 in all.
  EXPECT_EQ(header.size(), 66u + 4u * 24u);
  EXPECT_EQ(read_file(dir / "case1.hdo"), header + "\r\n");
  // Points alone are enough for the head file to be opened, since the budget is switched off here.
  EXPECT_TRUE(fs::exists(dir / "case1.hds"));
}

// An empty echoes field marks the case that ends in a fault.
TEST(ResultsParameters, PointIsReadAgainFromTheLineOfItsType) {
  // The type is read alone, the file stepped back to the type's line, and the
  // point read again from there, over as many lines as its values need.
  struct Case {
    std::string what;
    std::string points;  // the file after record 5
    std::string echoes;
  };
  const std::string w1 = point_echo(1, "HD", 1, 2, 3, "W1");
  const std::vector<Case> cases = {
      {"values on the lines after the type", "HD\n1 2\n\n3 W1 rest\nSO 4 5 6 R\n",
       w1 + point_echo(2, "SO", 4, 5, 6, "R")},
      {"empty and blank lines before each point", "\n  \t\nHD 1 2 3 W1\n\n\nSI 7 8 9 R\n",
       w1 + point_echo(2, "SI", 7, 8, 9, "R")},
      {"last point ends the file without a line feed", "HD 1 2 3 W1\nSI 7 8 9 R", w1 + point_echo(2, "SI", 7, 8, 9, "R")},
      {"type alone on the file's last line", "SI 7 8 9 R\nHD", ""},
  };
  for (bool cr_lf : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + (cr_lf ? " (CR LF)" : " (LF)"));
      TempDir dir;
      Parameters p;
      p.budget = "";
      p.years = "1940 1939";
      p.count = "2";
      // The points are added as raw text rather than through Parameters::points, which would put a
      // line feed after each of them and so spoil the case without a final one.
      std::string text = p.text() + c.points;
      // All lines change, not just the points, and the expected console text stays the same. A CR
      // must therefore not end up in the case name, mask name or labels.
      if (cr_lf) text = testing_support::crlf(text);
      write_file(dir / "results.par", text);
      write_file(dir / "zones.dat", zero_mask());
      auto r = run("Pelvarro", dir);
      if (c.echoes.empty()) {
        // The second read of the last point finds the end of the file.
        EXPECT_EQ(r.status, 2);
        // The fault carries the statement of the second read, because the type "HD" itself was
        // read without trouble. A file with no line left for the type fails at kReadPointType
        // instead.
        EXPECT_EQ(r.err, fault_report("Pelvarro", stmt::kReadHeadPoint, 1, "results.par", "End of file"));
        EXPECT_EQ(r.out, console_start(p) + kNoYears + point_echo(1, "SI", 7, 8, 9, "R"));
        continue;
      }
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, console_start(p) + kNoYears + c.echoes);
    }
  }
}

TEST(ResultsParameters, TwentyPointsAreTheLimit) {
  // Column and label both carry the point's number, as in "HD 1 1 7 P7", so an echo out of turn
  // would be noticed.
  auto points = [](int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("HD 1 1 " + std::to_string(i) + " P" + std::to_string(i));
    return v;
  };
  std::string echoes;
  for (int i = 1; i <= 20; ++i) {
    std::string label = "P";
    label += std::to_string(i);
    echoes += point_echo(i, "HD", 1, 1, i, label);
  }
  {
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.years = "1940 1939";
    p.count = "20";
    p.points = points(20);
    write_case(dir, p);
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, console_start(p) + kNoYears + echoes);
    // 66 + 20 * 24 + 2 = 548 bytes, the header line with its CR LF and nothing after it.
    EXPECT_EQ(read_file(dir / "case1.hdo").size(), 66u + 20u * 24u + 2u);
  }
  // With 20 lines, an attempt to read point 21 would report the end of the file. Getting the index
  // fault for both lengths shows that the index is checked first.
  for (int lines : {20, 21}) {
    // The 21st point faults before anything of a 21st line is read.
    TempDir dir;
    Parameters p;
    p.budget = "";
    p.years = "1940 1939";
    p.count = "21";
    p.points = points(lines);
    write_case(dir, p);
    write_file(dir / "case1.hdo", "kept\n");
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kPointIndex,
                                  "Index '21' of dimension 1 of array 'arr' above upper bound of 20"));
    EXPECT_EQ(r.out, console_start(p) + kNoYears + echoes);
    // The old content survives although 20 points were read and echoed, so the hydrograph file
    // must not be touched until all points are accepted.
    EXPECT_EQ(read_file(dir / "case1.hdo"), "kept\n");
  }
}

TEST(ResultsParameters, UnknownPointTypeIsAHandledFailure) {
  // Types are case-sensitive and need both letters, so "hd", "Si" and "H" are refused just like
  // "XY".
  for (std::string type : {"hd", "Si", "XY", "H"}) {
    SCOPED_TRACE(type);
    TempDir dir;
    Parameters p;
    p.years = "1940 1939";
    p.count = "3";
    p.points = {"SI 1 2 3 first", type + " 1 2 3 second", "HD 1 1 1 third"};
    write_case(dir, p);
    write_file(dir / "case1.hdo", "old\n");
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The first point is echoed, the second gives the message with its number, and the third is
    // not reached. The run ends with status 0 and an empty error stream, which sets this failure
    // apart from a fault.
    EXPECT_EQ(r.out, console_start(p) + kNoYears + point_echo(1, "SI", 1, 2, 3, "first") +
                         " undefined type for hydrograph  " + int11(2) + "\r\n");
    // Nothing was written to the hydrograph file; the mask was never opened.
    EXPECT_EQ(read_file(dir / "case1.hdo"), "old\n");
    EXPECT_FALSE(fs::exists(dir / "case1.bgt"));
  }
}

TEST(ResultsParameters, ParameterFaultsNameChannelOne) {
  struct Case {
    std::string text;
    int statement;
    std::string cause;
  };
  // Each text breaks off or goes wrong at a different record, and the statement in the report
  // tells which read failed. Items are counted from 1 with the type included, so the "x" in "HD 1
  // x 3 a" is item 3.
  for (const Case& c : std::vector<Case>{
           {"case1\nBUDGET\n", stmt::kReadMaskName, "End of file"},
           {"case1\nBUDGET\nzones.dat\n1939.5 1940\n", stmt::kReadYears, "Bad integer for item 1 in list input"},
           {"case1\nBUDGET\nzones.dat\n1939 1940\n2\nHD 1 2 3 a\n", stmt::kReadPointType, "End of file"},
           {"case1\nBUDGET\nzones.dat\n1939 1940\n1\nHD 1 x 3 a\n", stmt::kReadHeadPoint,
            "Bad integer for item 3 in list input"},
       }) {
    TempDir dir;
    // No zones.dat is written, as each of these runs stops while it is still reading the parameter
    // file.
    write_file(dir / "results.par", c.text);
    auto r = run("Pelmark", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, fault_report("Pelmark", c.statement, 1, "results.par", c.cause));
  }
}

TEST(ResultsParameters, FailedStepBackIsAFaultOnChannelOne) {
  TempDir dir;
  Parameters p;
  p.years = "1940 1939";
  p.count = "1";
  // The values themselves are valid. Only the trailing blanks take the line past kKeepLimit, so
  // nothing but the step back can fail.
  p.points = {"HD 1 2 3 W1" + std::string(common::InputBuffer::kKeepLimit + 10000, ' ')};
  write_case(dir, p);
  // The run takes place in this process because the channel's file access has to be replaced,
  // which cannot be done to a separate program.
  auto c = run_in_process(dir, "Pelmark", [](common::ProgramFrame& frame) {
    // The point line is longer than a channel keeps of it, and the file cannot be
    // read again: the step back needs the file, and fails.
    static testing_support::PipeLikeFiles failing(EIO);
    // The replacement must come before the parameters are read. The object is static so that it
    // outlives this function, as the frame still exists when the function returns or throws.
    frame.channel(results::kParameterUnit).set_file_access(failing);
    results::ModelFiles files(frame, true);
    results::read_results_parameters(frame, files);
  });
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.err, fault_report("Pelmark", stmt::kStepBackPoint, 1, "results.par", std::strerror(EIO)));
  // The point has no echo, since echoing comes after the second read and the step back before it
  // has already failed.
  EXPECT_EQ(c.out, console_start(p) + kNoYears);
}

}  // namespace
