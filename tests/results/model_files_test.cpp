// The files named after the case end to end: the names built from the case name,
// where in the start-up each file is opened (which shows in the fault of an open
// that fails and in the files it leaves created), and the summary emptied at its
// open. Most runs ask for no year at all ("1940 1939").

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
namespace fs = std::filesystem;
namespace stmt = results::stmt;

TEST(ModelFiles, CaseNameKeepsItsLeadingBlanks) {
  TempDir dir;
  Parameters p;
  p.case_name = "  case1   ";
  p.years = "1940 1939";
  write_case(dir, p);
  auto r = run("Pelvarro", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Open results.par\r\n Scenario casename:   case1\r\n" +
                       r.out.substr(r.out.find(" Mask filename: ")));
  EXPECT_NE(r.out.find(" write flow budget summary to   case1.bgt\r\n"), std::string::npos);
  for (const char* ext : {".sbd", ".wbd", ".rbd", ".ebd", ".cbb", ".bgt"})
    EXPECT_TRUE(fs::exists(dir / (std::string("  case1") + ext))) << ext;
}

TEST(ModelFiles, NamesAreCutToEightyCharacters) {
  // 77 characters: every extension loses its last letter.
  TempDir dir;
  const std::string name(77, 'c');
  Parameters p;
  p.case_name = name;
  p.years = "1940 1939";
  p.count = "1";
  p.points = {"SI 1 5 6 R5"};
  write_case(dir, p);
  auto r = run("Pelvarro", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* ext : {".sb", ".wb", ".rb", ".eb", ".cb", ".hd", ".bg"})
    EXPECT_TRUE(fs::exists(dir / (name + ext))) << ext;
  // Pelmark opens the head file on the same name before the hydrograph file.
  TempDir dir2;
  write_case(dir2, p);
  r = run("Pelmark", dir2);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault_report("Pelmark", stmt::kOpenHydrograph, 30, name + ".hd",
                                "File already opened in another unit"));
  EXPECT_EQ(r.out, console_start(p) + years_echo(1940, 1939));
}

TEST(ModelFiles, FailedOpenEndsTheStartUpAtItsPlace) {
  // One file of the case is a directory. Its open is the fault; the files opened
  // before it are created, those after it are not, and the console holds the
  // lines written before it.
  struct Case {
    std::string program;
    std::string directory;  // extension of the file that is a directory
    int statement;          // 0: no fault
    int unit;
    std::vector<std::string> created, not_created;
    std::string console_ends_before;  // the console line the start-up does not reach ("": none)
  };
  const std::vector<Case> cases = {
      {"Pelmark", ".sbd", stmt::kOpenListing, 16, {}, {".wbd"}, " Mask filename: "},
      {"Pelmark", ".wbd", stmt::kOpenWellBudget, 11, {".sbd"}, {".rbd", ".ebd", ".cbb"}, " Mask filename: "},
      {"Pelmark", ".cbb", stmt::kOpenCellBudget, 15, {".sbd", ".wbd", ".rbd", ".ebd"}, {".hds"},
       " Mask filename: "},
      {"Pelmark", ".hds", stmt::kOpenHeads, 17, {".cbb"}, {".hdo"}, " hydrograph "},
      {"Pelmark", ".hdo", stmt::kOpenHydrograph, 30, {".cbb", ".hds"}, {".bgt"}, " hydrograph "},
      {"Pelvarro", ".hdo", stmt::kOpenHydrograph, 30, {".cbb"}, {".hds", ".bgt"}, " hydrograph "},
      // Pelvarro opens no head file.
      {"Pelvarro", ".hds", 0, 0, {".cbb", ".hdo", ".bgt"}, {}, ""},
      {"Pelmark", ".bgt", stmt::kOpenSummary, 31, {".hds", ".hdo"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ", " + c.directory + " a directory");
    TempDir dir;
    Parameters p;
    p.years = "1940 1939";
    p.count = "1";
    p.points = {"HD 1 2 3 W1"};
    write_case(dir, p);
    fs::create_directory(dir / ("case1" + c.directory));
    auto r = run(c.program, dir);
    const std::string whole = console_start(p) + years_echo(1940, 1939) + point_echo(1, "HD", 1, 2, 3, "W1") +
                              " write flow budget summary to case1.bgt\r\n";
    EXPECT_EQ(r.out, whole.substr(0, c.console_ends_before.empty() ? std::string::npos
                                                                    : whole.find(c.console_ends_before)));
    if (c.statement == 0) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    } else {
      const std::string name = "case1" + c.directory;
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, fault_report(c.program, c.statement, c.unit, name, "'" + name + "' is a directory"));
    }
    for (const auto& ext : c.created) EXPECT_TRUE(fs::is_regular_file(dir / ("case1" + ext))) << ext;
    for (const auto& ext : c.not_created) EXPECT_FALSE(fs::exists(dir / ("case1" + ext))) << ext;
  }
}

TEST(ModelFiles, SummaryIsEmptiedAtItsOpen) {
  TempDir dir;
  Parameters p;
  p.years = "1940 1939";
  write_case(dir, p);
  write_file(dir / "case1.bgt", std::string(5000, 'x'));
  // The mask is short, so the run ends before the summary is opened: it keeps its
  // content. Then a good run replaces it.
  write_file(dir / "zones.dat", "1\n");
  auto r = run("Pelmark", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "case1.bgt"), std::string(5000, 'x'));
  write_case(dir, p);
  r = run("Pelmark", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "case1.bgt"), kSummaryHeaderLine);
}

}  // namespace
