// The stream-scenario parameter file, its echo and the stream-name file, run
// through the built program.

#include <gtest/gtest.h>

#include "streams/statements.h"
#include "tests/streams/brenlow_study.h"

using namespace brenlow_test;
using testing_support::crlf;
using testing_support::TempDir;
namespace stmt = streams::stmt;

namespace {

std::string repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Six lines of ten flows and one of nine make the 69 years from 1939 to 2007, in fields of eight
// columns.
const std::string kZeroFlows = repeat(repeat("    0.00", 10) + "\n", 6) + repeat("    0.00", 9) + "\n";

// The console form of what model_input gives by default: both opening lines filled up to 128
// characters, then item 1, with one blank before each record. Other reaches change the first
// number of item 1, so this text fits the default alone.
std::string network_echo() {
  return " # opening one" + std::string(115, ' ') + "\n # opening two" + std::string(115, ' ') +
         "\n     2    2    0    0   1.00000   0.00010    0    0\n";
}

TEST(BrenlowStartUp, UsageAndErrorLinesOfBrenlow) {
  TempDir dir;
  auto r = testing_support::run_program("Brenlow", {}, dir.path());
  // Neither a missing argument nor a parameter file that cannot be opened counts as a fault: both
  // end with status 0 and their message on standard output.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, crlf(" Usage: Caskeline <parameter file>\n"));
  r = testing_support::run_program("Brenlow", {"missing.par"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, crlf(" Open missing.par\n Error opening parameter file.\n"));
  EXPECT_EQ(r.err, "");
  // The failed open must not leave an empty missing.par behind, unlike the open of the names file,
  // which creates what it does not find.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BrenlowParameterEcho, AugmentationOffShowsAnEmptyScheduleAndReadsNothingAfterNumaug) {
  TempDir dir;
  Parameters p;
  // With nper 0 the run ends after the network, so the output can be compared whole.
  p.counts = "2 0";
  p.numaug = "0   remark after the value";
  p.monaug = "these lines";  // never looked at: not even a read fault
  p.augflow = "are not read";
  p.segaug = "at all";
  // The empty period text is enough because no period is read.
  auto r = run_study(dir, p, model_input(""));
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.err, "");
  EXPECT_EQ(r.result.out, crlf(" Open streams.par\n"
                               " numseg =            2  nper =            0\n"
                               " Scenario            3 : base\n"
                               " numaug=           0  segaug=           0\n"
                               "    monaug =   0 0 0 0 0 0 0 0 0 0 0 0\n"
                               " augflow (cfs) 1939-2007:\n" +
                               kZeroFlows + network_echo()));
  // nper 0: the network alone, no period and no log heading.
  EXPECT_EQ(r.output, network_output());
}

TEST(BrenlowParameterEcho, AugmentationOnShowsSwitchesAndSevenFlowLines) {
  TempDir dir;
  // The years are picked for their places in the echo: 1939 and 1948 are the ends of the first
  // line, 1949 starts the second, and 1999, 2000 and 2007 are the first, second and last values of
  // the seventh.
  Parameters p = augmented({5, 6, 7, 8, 9},
                           {{1939, "12.3"}, {1948, "1e39"}, {1949, "-5"}, {1999, "1234.567"},
                            {2000, "123456.7"}, {2007, "0.125"}},
                           "25");
  p.counts = "2 0";
  p.scenario_line = "7 ''";  // an empty name: the line ends with the colon and a blank
  auto r = run_study(dir, p, model_input(""));
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  // 1e39 is beyond single precision and shows as Infinity, which just fills the eight columns.
  // 123456.70 would need nine, so asterisks take its place. 0.125 lies exactly between two
  // hundredths and comes out as 0.12.
  const std::string flows = "   12.30" + repeat("    0.00", 8) + "Infinity\n" +  //
                            "   -5.00" + repeat("    0.00", 9) + "\n" +           //
                            repeat(repeat("    0.00", 10) + "\n", 4) +             //
                            " 1234.57********" + repeat("    0.00", 6) + "    0.12\n";
  EXPECT_EQ(r.result.out, crlf(" Open streams.par\n"
                               " numseg =            2  nper =            0\n"
                               " Scenario            7 : \n"
                               " numaug=           1  segaug=          25\n"
                               "    monaug =   0 0 0 0 1 1 1 1 1 0 0 0\n"
                               " augflow (cfs) 1939-2007:\n" +
                               flows + network_echo()));
  auto lines = records(r.result.out);
  ASSERT_GE(lines.size(), 13u);
  // Fourteen columns of heading and twelve switches of two columns each make 38.
  EXPECT_EQ(lines[4].size(), 38u);
  // Records 6 to 11 hold ten flows of eight columns, record 12 the last nine, hence 80 and 72.
  for (int i = 6; i < 12; ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[12].size(), 72u);
}

TEST(BrenlowParameterEcho, SlashLeavesTheRemainingSwitchesAndFlowsAtZero) {
  TempDir dir;
  Parameters p;
  p.counts = "2 0";
  p.scenario_line = "12 two words";  // unquoted: the first word only
  p.numaug = "3";
  // The slash ends the read after six values; the switches behind it are not taken, and months 7
  // to 12 stay 0.
  p.monaug = "1 1 1 2 -1 1/ 1 1 1 1 1 1";
  // 2*2.25 stands for two values, and the nothing between the two commas is a value of its own
  // that leaves its year at 0. So 7 belongs to the fifth year, 1943.
  p.augflow = "1.5 2*2.25,, 7 / 9 9 9";
  p.segaug = "5705 is the largest position";  // read 9 starts on the line after the slash
  auto r = run_study(dir, p, model_input(""));
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.result.out);
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[2], " Scenario           12 : two");
  EXPECT_EQ(lines[3], " numaug=           3  segaug=        5705");
  // The -1 fills both columns of its field, so no blank parts it from the 2 before it.
  EXPECT_EQ(lines[4], "    monaug =   1 1 1 2-1 1 0 0 0 0 0 0");
  EXPECT_EQ(lines[6], "    1.50    2.25    2.25    0.00    7.00" + repeat("    0.00", 5));
  EXPECT_EQ(lines[7], repeat("    0.00", 10));
}

// A fault in the parameter file or in the stream-name file ends the run before
// any output is opened. The console keeps what came before it: the "Open " line
// alone for the parameter file (the echo comes after its close), the 13 echo
// records for the stream-name file.
TEST(BrenlowInputs, FaultsEndTheRunWithTheReadOrBoundsReport) {
  const std::string par = " (unit = 1, file = 'streams.par')";
  const std::string names_part = " (unit = 1, file = 'names.txt')";
  struct Case {
    const char* what;
    Parameters p;
    std::string names;
    std::string err;
    std::size_t console_records;
  };
  auto with = [](auto edit) {
    Parameters p = augmented({5}, {{1940, "1"}});
    edit(p);
    return p;
  };
  auto counts = [](std::string numseg_nper) {
    Parameters p;
    p.counts = std::move(numseg_nper);
    return p;
  };
  const std::string names(kNames);
  std::string many = "head\n";
  for (int i = 1; i <= 5705; ++i) many += "name " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"segaug 0", with([](Parameters& p) { p.segaug = "0"; }), names,
       fault(stmt::kCheckSegaug, "", "Index '0' of dimension 1 of array 'iaug' below lower bound of 1"), 1},
      {"segaug 5706", with([](Parameters& p) { p.segaug = "5706"; }), names,
       fault(stmt::kCheckSegaug, "",
             "Index '5706' of dimension 1 of array 'iaug' above upper bound of 5705"),
       1},
      {"switch of month 3 not an integer",
       with([](Parameters& p) { p.monaug = "1 1 1.5 1 1 1 1 1 1 1 1 1"; }), names,
       fault(stmt::kReadMonaug, par, "Bad integer for item 3 in list input"), 1},
      {"flow of 1945 not a number",
       with([](Parameters& p) { p.augflow = "1 2 3 4 5 6 abc 63*0"; }), names,
       fault(stmt::kReadAugflow, par, "Bad real number in item 7 of list input"), 1},
      {"no segaug", with([](Parameters& p) { p.segaug = ""; }), names,
       fault(stmt::kReadSegaug, par, "End of file"), 1},
      {"fewer than 69 flows",
       with([](Parameters& p) {
         p.augflow = "1 2 3";
         p.segaug = "";
       }),
       names, fault(stmt::kReadAugflow, par, "End of file"), 1},
      {"numseg not an integer", with([](Parameters& p) { p.counts = "2.0 1"; }), names,
       fault(stmt::kReadCounts, par, "Bad integer for item 1 in list input"), 1},
      {"empty name file, numseg 0", counts("0 1"), "",
       fault(stmt::kReadStreamNameFileHead, names_part, "End of file"), 13},
      {"missing name file", counts("0 1"), std::string(kNoFile),
       fault(stmt::kReadStreamNameFileHead, names_part, "End of file"), 13},
      {"fewer name lines than numseg", counts("3 1"), "x\none\ntwo\n",
       fault(stmt::kReadStreamName, names_part, "End of file"), 13},
      {"numseg 5706", counts("5706 1"), many,
       fault(stmt::kCheckStreamNameIndex, "",
             "Index '5706' of dimension 1 of array 'chstrm' above upper bound of 5705"),
       13},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto r = run_study(dir, c.p, model_input(""), c.names);
    if (c.names == kNoFile) {
      EXPECT_TRUE(std::filesystem::exists(dir / "names.txt")) << "the open creates it";
      EXPECT_EQ(std::filesystem::file_size(dir / "names.txt"), 0u);
    }
    EXPECT_EQ(r.result.status, 2) << c.what;
    EXPECT_EQ(r.result.err, c.err) << c.what;
    // Whole records only, the first of them the start-up's.
    const auto console = records(r.result.out);
    ASSERT_EQ(console.size(), c.console_records) << c.what;
    EXPECT_EQ(console[0], " Open streams.par") << c.what;
    EXPECT_TRUE(r.result.out.ends_with("\r\n")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "scenario.sfr")) << c.what;
  }
}

TEST(BrenlowStreamNames, NameLinesAreTakenWholeAndCutTo60) {
  TempDir dir;
  Parameters p;
  p.counts = "4 0";
  // The L, 58 times x and the Z make exactly 60 characters; the Z shows that the last one allowed
  // is kept.
  const std::string long_line = "L" + std::string(58, 'x') + "Z" + "beyond sixty";
  // The first value is read as a list item: blank lines before it are passed over, the quoted text
  // may run over a line end, and the rest of its line is dropped. The four names after it are
  // whole lines, so commas, slashes and quotes in them are plain text.
  const std::string names = "\n   \n'first value\nover two lines' rest ignored\n"
                            "  leading blanks\n"
                            "a,b/c;'d'\te  \n" +
                            long_line + "\n"
                            "\n"
                            "never read\n";
  // Six equal reaches for four names, so what differs between their output lines is the name
  // alone.
  const std::string reaches = repeat("1 1 1 1 1 100.\n", 6);
  auto r = run_study(dir, p, model_input("", reaches), names);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.output);
  ASSERT_EQ(lines.size(), 9u);
  const std::string reach = "    1    1    1    1    1   100.0 ";
  EXPECT_EQ(lines[3], reach + "  leading blanks");
  EXPECT_EQ(lines[4], reach + "a,b/c;'d'\te");
  EXPECT_EQ(lines[5], reach + "L" + std::string(58, 'x') + "Z");
  EXPECT_EQ(lines[6], reach);  // an empty name line
  EXPECT_EQ(lines[7], reach);  // beyond the names read
  EXPECT_EQ(lines[8], reach);
  // Five integers of five columns, a length of eight and one blank make 34: the blank before the
  // name stays even when there is no name.
  EXPECT_EQ(lines[8].size(), 34u);
}

TEST(BrenlowStreamNames, NumsegZeroReadsOnlyTheFirstValue) {
  TempDir dir;
  Parameters p;
  p.counts = "0 0";
  // The head value is read even when no names are wanted, so the file needs one line here; with an
  // empty file the same numseg is a fault.
  auto r = run_study(dir, p, model_input(""), "only\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.output);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "    1    1    1    1    1   100.0 ");
  EXPECT_EQ(lines[4], "    1    1    2    2    1   250.5 ");
}

}  // namespace
