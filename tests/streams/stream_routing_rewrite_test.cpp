// The rewrite of the model stream-routing input, run through the built program.

#include <cstdio>

#include <gtest/gtest.h>

#include "streams/statements.h"
#include "tests/streams/brenlow_study.h"

using namespace brenlow_test;
using testing_support::crlf;
using testing_support::TempDir;
namespace stmt = streams::stmt;

namespace {

const std::string kBlanks30(30, ' ');

// Period 1 is December 1939 and period 2 January 1940. For period 6, (6 + 10) % 12 + 1 gives month
// 5 and 1939 + 16 / 12 gives 1940; period 817 is 12/2007, the last month with a flow.
std::string label_of(int period) {
  char s[32];
  std::snprintf(s, sizeof s, "%02d/%04d", (period + 10) % 12 + 1, 1939 + (period + 10) / 12);
  return s;
}

// Item 5 as written: the three values, 30 blanks and the period's label text.
std::string item5(std::string_view values15, int period) {
  // values15 must already be in its three fields of five columns, since it is taken as it stands.
  std::string s(values15);
  s += kBlanks30 + label_of(period);
  if (period == 1) {
    s += " sp=predev";
  } else {
    // Periods after the first are numbered from 1 again, so period 2 is sp=    1. This makes a
    // record of 61 characters, against 62 for the first period with its word.
    char n[16];
    std::snprintf(n, sizeof n, "%5d", period - 1);
    s += " sp=";
    s += n;
  }
  return s + "\r\n";
}

constexpr std::string_view kPeriodHead = "1 0 0\n";
constexpr std::string_view kItem5One = "    1    0    0";
// The last two lines of kBlock as an augmented block writes them: read as numbers and set in fixed
// columns. In a copied block the same lines keep their own spacing, so these texts also tell the
// two paths apart.
const std::string k6bOut = "  0.020000  1.50    11.000     20.00      1.20\r\n";
const std::string k6cOut = "  0.020000  1.50     4.000     20.00      1.20\r\n";

TEST(BrenlowRewrite, AugmentedBlockIsRewrittenAndLogged) {
  struct Case {
    const char* what;
    std::string line6a;
    std::string out6a;
    std::string log;
  };
  // The rate is 12.3 x 86400 = 1062720, and with the 1.5 of the line the flow is 1062721.50. The
  // fourth integer decides the layout: when it is 0 the line has eight values, otherwise it is
  // read a second time with a fifth integer before the flow. In the second case 12345.678 is held
  // in single precision and printed as 12345.6777344, which fills its column and touches the value
  // before it.
  const Case cases[] = {
      {"no upstream segment: eight values",
       "   12    0   13    0   1.5   0.0   0.0   0.0  ; remark and 9 9 surplus values\n",
       "   12    0   13    0      1062721.50            0.00    0.0000000    0.0000000",
       " 05/1940   12       1062721.50      1062720.00           12.30 stream one"},
      {"upstream segment: read again with IPRIOR fifth",
       "   12    0   13   11    0   1.5   0.0   12345.678   -0.5\n",
       "   12    0   13   11    0      1062721.50            0.0012345.6777344   -0.5000000",
       " 05/1940   12       1062721.50      1062720.00           12.30 stream one"},
      {"IPRIOR and RUNOFF on a diversion", "12,0,13,11,-1,1.5,2.25,0,0\n",
       "   12    0   13   11   -1      1062721.50            2.25    0.0000000    0.0000000",
       " 05/1940   12       1062721.50      1062720.00           12.30 stream one"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string periods;
    // Periods 1 to 5 run from 12/1939 to 04/1940. Their months are off, so they must be copied,
    // although the flow of 1940 is above zero from period 2 on.
    for (int p = 1; p <= 5; ++p) periods += std::string(kPeriodHead) + std::string(kBlock);
    periods += std::string(kPeriodHead) + c.line6a +
               "  0.02  1.5  11.  20.  1.2\n  0.02  1.5  4.  20.  1.2 ;lost\n";
    Parameters p = augmented({5}, {{1940, "12.3"}});
    p.counts = "2 6";
    auto r = run_study(dir, p, model_input(periods));
    ASSERT_EQ(r.result.status, 0) << c.what << r.result.err;
    std::string expected = network_output();
    for (int period = 1; period <= 5; ++period)
      expected += item5(kItem5One, period) + std::string(kBlockCopied);
    // Period 6 is 05/1940. Of its block the numbers come back in fixed columns, and the remarks
    // behind them are lost.
    expected += item5(kItem5One, 6) + c.out6a + "\r\n" + k6bOut + k6cOut;
    EXPECT_EQ(r.output, expected) << c.what;
    auto lines = after_echo(r.result.out);
    // Two opening lines, item 1, the heading and one log line.
    ASSERT_EQ(lines.size(), 5u) << c.what;
    EXPECT_EQ(lines[3], kLogHeading) << c.what;
    EXPECT_EQ(lines[3].size(), 74u);
    EXPECT_EQ(lines[4], c.log) << c.what;
  }
}

TEST(BrenlowRewrite, ReachRecordsAndItem5Labels) {
  TempDir dir;
  Parameters p;
  p.counts = "2 2";
  // 25 blocks of three empty lines are valid, because copied lines are not read as numbers. The
  // second item 5 has commas between its values and asks for -1 blocks, which means none.
  auto r = run_study(dir, p, model_input("25 0 0\n" + std::string(25 * 3, '\n') + "-1,1,1\n"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.output);
  ASSERT_EQ(lines.size(), 2u + 1 + 2 + 1 + 75 + 1);
  EXPECT_EQ(lines[0].size(), 128u);
  EXPECT_EQ(lines[2], "    2    2    0    0   1.00000   0.00010    0    0");
  EXPECT_EQ(lines[3], "    1    1    1    1    1   100.0 stream one");
  EXPECT_EQ(lines[5], "   25    0    0" + kBlanks30 + "12/1939 sp=predev");
  EXPECT_EQ(lines[5].size(), 62u);
  // Index 5 is the first item 5 and 75 copied lines follow it, so the second item 5 stands at 5 +
  // 75 + 1 = 81.
  EXPECT_EQ(lines[81], "   -1    1    1" + kBlanks30 + "01/1940 sp=    1");
  EXPECT_EQ(lines[81].size(), 61u);
}

// Augmented studies of one log line: where the block at `segaug` is, and where
// a step back takes the read of 6a.
TEST(BrenlowRewrite, AugmentedBlockIsTheOneAtItsPosition) {
  auto study = [](Parameters p, std::string counts) {
    p.counts = std::move(counts);
    return p;
  };
  const std::string second = "    7    0    0    0   100.0   0   0   0\n" + std::string(kBlock.substr(kBlock.find('\n') + 1));
  const struct {
    const char* what;
    Parameters p;
    std::string periods;
    std::string output;  // after the network
    std::string log;
  } cases[] = {
      {"periods without blocks and periods short of the augmented position",
       study(augmented({12, 1, 2, 3}, {{1939, "1"}, {1940, "1"}}, "2"), "2 4"),
       "0 0 0\n"                                   // augmented, no block
       "-1 0 0\n"                                  // augmented, no block
       "1 0 0\n" + std::string(kBlock) +           // one block short
           "2 0 0\n" + std::string(kBlock) + second,  // the second one
       item5("    0    0    0", 1) + item5("   -1    0    0", 2) + item5("    1    0    0", 3) +
           std::string(kBlockCopied) + item5("    2    0    0", 4) + std::string(kBlockCopied) +
           "    7    0    0    0        86500.00            0.00    0.0000000    0.0000000\r\n" +
           k6bOut + k6cOut,
       " 03/1940    7         86500.00        86400.00            1.00 Second Creek"},
      {"an augmented line over two lines steps back only to the second",
       study(augmented({12}, {{1939, "1"}}), "2 1"),
       "1 0 0\n"
       "   12    0   13   11\n"         // first read: NSEG 12 ... IUPSEG 11,
       "    2    5    0    0    0\n"    // FLOW 2, RUNOFF 5, ETSW 0, PPTSW 0 from here
       "0.0003 3.0 1095.0 20.0 1.0\n"   // the second read goes on here
       "0.0003 3.0 1075.0 20.0 1.0\n"   // read as 6b
       "1 2 3 4 5\n",                   // read as 6c
       item5(kItem5One, 1) +
           crlf("    2    5    0    0        86400.00            3.00 1095.0000000   20.0000000\n"
                "  0.000300  3.00  1075.000     20.00      1.00\n"
                "  1.000000  2.00     3.000      4.00      5.00\n"),
       " 12/1939    2         86400.00        86400.00            1.00 stream one"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto r = run_study(dir, c.p, model_input(c.periods));
    ASSERT_EQ(r.result.status, 0) << c.what << r.result.err;
    EXPECT_EQ(r.output, network_output() + c.output) << c.what;
    auto log = log_lines(r.result.out);
    ASSERT_EQ(log.size(), 1u) << c.what;
    EXPECT_EQ(log[0], c.log) << c.what;
  }
}

TEST(BrenlowRewrite, CopiedLinesLoseTrailingBlanksAndWhatLiesBeyond256) {
  TempDir dir;
  Parameters p;
  p.counts = "2 1";
  std::string long_line;
  // 300 letters, of which the first 256 are to be kept.
  for (int i = 0; i < 300; ++i) long_line += static_cast<char>('a' + i % 26);
  const std::string periods = "2 0 0\n"
                              "\n"
                              "      \n"
                              "\tTab led, with remark ; / 'quotes'   \n" +
                              long_line + "\n   \t  \n  cr lf line  \r\n";
  auto r = run_study(dir, p, model_input(periods));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // Blanks at the end are dropped but tabs are not: three blanks, a tab and two blanks become
  // three blanks and the tab. A line of blanks comes out empty and still counts as one of the
  // three lines of its block.
  EXPECT_EQ(r.output, network_output() + item5("    2    0    0", 1) +
                          crlf("\n\n\tTab led, with remark ; / 'quotes'\n" + long_line.substr(0, 256) +
                               "\n   \t\n  cr lf line\n"));
}

TEST(BrenlowRewrite, CopiedLinesOfEveryLengthUpTo256AndBeyond) {
  TempDir dir;
  Parameters p;
  p.counts = "2 1";
  std::string periods = "86 0 0\n";  // 258 lines: 0 to 257 characters before their blanks
  std::string expected = network_output() + item5("   86    0    0", 1);
  for (int n = 0; n < 258; ++n) {
    // Odd lengths: dense text; even ones: a long run of blanks before the last
    // character, as between fixed columns. Then up to 40 trailing blanks.
    std::string content;
    for (int i = 0; i < n; ++i) {
      // Even lengths keep their first three characters and the last one. The test for a gap and
      // the test i % 9 == 4 together choose the blank, so odd lengths hold single blanks too.
      const bool gap = n % 2 == 0 && i >= 3 && i < n - 1;
      content += static_cast<char>(gap || i % 9 == 4 ? ' ' : 'a' + i % 26);
    }
    // The number of trailing blanks runs from 0 to 40. At n = 250 it is 1750 % 41 = 28, which
    // takes the line to 278 characters, past the limit of 256.
    const std::string line = content + std::string(n * 7 % 41, ' ');
    periods += line + "\n";
    // The expectation is cut and trimmed from the finished line and not taken from content,
    // because content may end in a blank itself: at n = 5 its last character has i = 4, and 4 % 9
    // is 4.
    std::string kept = line.substr(0, 256);
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    expected += kept + "\r\n";
  }
  auto r = run_study(dir, p, model_input(periods));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.output, expected);
}

// Copied lines over several input buffer refills: every length up to beyond 256,
// LF, CR LF and lone CR line ends, trailing blanks, so that refills fall inside
// lines, inside their first 256 characters and between a CR and its LF.
TEST(BrenlowRewrite, CopiedLinesAcrossInputBufferRefills) {
  constexpr int kBlocks = 1100;
  // The place of the line end that is to be split depends on the length of this opening part, so
  // it is made first and measured below.
  const std::string before = model_input(std::to_string(kBlocks) + " 0 0\n");
  // The input's first block ends between the CR and the LF of one line.
  constexpr std::size_t kFirstBlock = 256 * 1024;
  bool split = false;
  std::string lines;
  for (int i = 0; lines.size() < 1'200'000; ++i) {
    // The longest line made below has 424 characters, so the margin of 500 is met before a line
    // can step over the block's end, and at least 76 characters are still free at this point.
    if (!split && before.size() + lines.size() + 500 > kFirstBlock) {
      while (kFirstBlock - before.size() - lines.size() > 150) lines += std::string(99, 'f') + "\n";
      // Between 51 and 150 characters are left here. All but one become q, so the CR is the last
      // character of the first block and the LF the first of the second. With 120 left, that is
      // 119 times q and the CR.
      lines += std::string(kFirstBlock - before.size() - lines.size() - 1, 'q') + "\r\n";
      split = true;
    }
    std::string content;
    // 37 and 420 have no common factor, so 420 lines in a row take each length from 0 to 419 once.
    // As 420 is a multiple of 5, a given length meets the same line end each time.
    const int length = (i * 37) % 420;
    for (int c = 0; c < length; ++c) content += static_cast<char>(c % 11 == 5 ? ' ' : 'a' + (i + c) % 26);
    switch (i % 5) {
      case 0: lines += content + "\n"; break;
      case 1: lines += content + "\r\n"; break;
      case 2: lines += content + "    \n"; break;
      // The lone CR stands after at most 139 characters, well within the first 256, so the line
      // gives two records.
      case 3: lines += content.substr(0, length / 3) + "\r" + content.substr(length / 3) + "\n"; break;
      // With fewer than 256 characters before it this CR ends the record. After 256 or more it
      // does not, and the text up to the next LF is dropped, including what the next turn of the
      // loop adds.
      case 4: lines += content + "\r"; break;
    }
  }
  // The records that 3 x kBlocks whole-line reads of 256 characters take, less
  // their trailing blanks: a record ends at LF, at CR LF, at a lone CR within
  // its first 256 characters; after 256 characters the rest of the line goes.
  std::string expected;
  std::size_t at = 0;
  for (int r = 0; r < 3 * kBlocks; ++r) {
    std::string record;
    // Takes up to 256 characters and stops at the first CR or LF, without stepping over it.
    while (at < lines.size() && record.size() < 256 && lines[at] != '\n' && lines[at] != '\r')
      record += lines[at++];
    // An LF ends the record at any length, also right after the 256th character.
    if (at < lines.size() && lines[at] == '\n') {
      ++at;
    } else if (at < lines.size() && lines[at] == '\r' && record.size() < 256) {
      // A CR counts as a line end while the record is short of 256 characters, and takes an LF
      // that follows with it. The comparison also holds when the CR is the last character of the
      // text.
      at += lines.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    } else if (at < lines.size()) {
      // The record is full: the rest goes up to and including the next LF, or to the end of the
      // text when there is none. A CR LF after exactly 256 characters is passed over here.
      const std::size_t nl = lines.find('\n', at);
      at = nl == std::string::npos ? lines.size() : nl + 1;
    }
    while (!record.empty() && record.back() == ' ') record.pop_back();
    expected += record + "\r\n";
  }
  TempDir dir;
  Parameters p;
  p.counts = "2 1";
  // Confirms that the line end really lies across the block's end; a change to the opening part or
  // to the fill above would otherwise let the test pass without that case.
  ASSERT_EQ((before + lines).substr(kFirstBlock - 2, 3), "q\r\n");
  auto r = run_study(dir, p, before + lines);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // One blank before the number suits a count of four digits; the first field of item 5 is five
  // columns wide.
  const std::string head = network_output() + item5(" " + std::to_string(kBlocks) + "    0    0", 1);
  ASSERT_EQ(r.output.substr(0, head.size()), head);
  // Compared as a truth value, so that a failure does not print texts of several hundred thousand
  // characters.
  EXPECT_TRUE(r.output.substr(head.size()) == expected) << "copied lines differ";
}

// The record values are the run's own: a null value or a slash keeps what the
// last record of the same kind gave, also from an earlier period.
TEST(BrenlowRewrite, NullValuesAndSlashesKeepTheValuesOfTheLastRecord) {
  TempDir dir;
  Parameters p = augmented({12, 1, 2}, {{1939, "1"}, {1940, "1"}});
  p.counts = "2 3";
  const std::string reaches = "1 1 1 1 1 100.0\n"
                              "1 1 2 1 2/\n";  // RCHLEN stays 100.0
  const std::string periods =
      "1 0 0\n"
      "    5    0    6    3   -1   10.0  0.0  0.0  0.0\n"  // a diversion with IPRIOR -1
      "0.02 1.5 11. 20. 1.2\n"
      "0.03 2.5 4. 20. 1.2\n"
      ", 0 0\n"                // ITMP stays 1: one block
      "2 1 3 1,, 2.5 0 0 0\n"  // IPRIOR stays -1 (the first read's null FLOW is read again)
      ",,1 1 1\n"              // HCOND1 and THICKM1 stay 0.02 and 1.5
      ",,1 1 1\n"              // HCOND2 and THICKM2 stay 0.03 and 2.5: 6c is not 6b
      "1 0 0\n"
      "7 0 8 0,,0 0 0\n"       // FLOW stays the last augmented inflow, and gets qaug again
      "/\n"
      "1 1 1 1 1\n";
  auto r = run_study(dir, p, model_input(periods, reaches));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const std::string head = "# opening one" + std::string(115, ' ') + "\n" + "# opening two" +
                           std::string(115, ' ') + "\n" +
                           "    2    2    0    0   1.00000   0.00010    0    0\n"
                           "    1    1    1    1    1   100.0 stream one\n"
                           "    1    1    2    1    2   100.0 Second Creek\n";
  EXPECT_EQ(r.output,
            crlf(head) + item5(kItem5One, 1) +
                crlf("    5    0    6    3   -1        86410.00            0.00    0.0000000    0.0000000\n"
                     "  0.020000  1.50    11.000     20.00      1.20\n"
                     "  0.030000  2.50     4.000     20.00      1.20\n") +
                item5(kItem5One, 2) +
                crlf("    2    1    3    1   -1        86402.50            0.00    0.0000000    0.0000000\n"
                     "  0.020000  1.50     1.000      1.00      1.00\n"
                     "  0.030000  2.50     1.000      1.00      1.00\n") +
                item5(kItem5One, 3) +
                crlf("    7    0    8    0       172802.50            0.00    0.0000000    0.0000000\n"
                     "  0.020000  1.50     1.000      1.00      1.00\n"
                     "  1.000000  1.00     1.000      1.00      1.00\n"));
  auto log = log_lines(r.result.out);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], " 12/1939    5         86410.00        86400.00            1.00 stream one");
  EXPECT_EQ(log[1], " 01/1940    2         86402.50        86400.00            1.00 stream one");
  EXPECT_EQ(log[2], " 02/1940    7        172802.50        86400.00            1.00 stream one");
}

// Augmented diversion lines long enough that input buffer refills fall inside
// them: each is stepped back and read again wherever the refill left it.
TEST(BrenlowRewrite, StepBackOverEveryPeriodOfALongInput) {
  TempDir dir;
  Parameters p = augmented({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {});
  // Replaces the flows of 0.0 that augmented() has just set by 1 for the 69 years.
  p.augflow = "69*1";
  // December 1939 and the 68 years 1940 to 2007 make 1 + 68 x 12 = 817 periods, the most that the
  // flows cover.
  p.counts = "2 817";
  std::string periods;
  std::string expected = network_output();
  for (int period = 1; period <= 817; ++period) {
    // The remark has 2500 to 3799 characters and changes in length from period to period, so that
    // the blocks of the input buffer end at shifting places within the lines. The fourth integer
    // below is 3, so the line is read twice in each period.
    std::string remark(2500 + (period * 7919) % 1300, 'r');
    periods += "1 0 0\n    5    0    6    3    2   10.0  0.0  0.0  0.0 ;" + remark +
               "\n0.1 1 1 1 1\n0.1 1 1 1 1\n";
    expected += item5(kItem5One, period) +
                "    5    0    6    3    2        86410.00            0.00    0.0000000    0.0000000\r\n"
                "  0.100000  1.00     1.000      1.00      1.00\r\n"
                "  0.100000  1.00     1.000      1.00      1.00\r\n";
  }
  auto r = run_study(dir, p, model_input(periods));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_TRUE(r.output == expected) << "output differs";
  auto log = log_lines(r.result.out);
  ASSERT_EQ(log.size(), 817u);
  EXPECT_EQ(log[0], " 12/1939    5         86410.00        86400.00            1.00 stream one");
  EXPECT_EQ(log[816], " 12/2007    5         86410.00        86400.00            1.00 stream one");
}

// One more than the model has, of periods or of reaches, ends the run once the
// last that it has is written.
TEST(BrenlowRewrite, Period818OrReach5706EndsTheRunAfterTheLastOneWritten) {
  std::string periods_817, reaches_5706;
  for (int period = 1; period <= 817; ++period) periods_817 += "0 0 0\n";
  for (int i = 0; i < 5706; ++i) reaches_5706 += "1 1 1 1 1 100.\n";
  const struct {
    const char* what;
    std::string counts;
    std::string model;
    std::string names;
    std::string err;
    std::size_t records;
    std::string item1;
    std::string last;
    std::size_t console_after_echo;  // the opening lines and item 1, then the log heading of period 1
  } cases[] = {
      {"period 818", "2 818", model_input(periods_817), std::string(kNames),
       fault(stmt::kCheckAugflowYear, "",
             "Index '2008' of dimension 1 of array 'augflow' above upper bound of 2007"),
       5 + 817, "    2    2    0    0   1.00000   0.00010    0    0",
       "    0    0    0" + kBlanks30 + "12/2007 sp=  816", 4},
      {"reach record 5706", "0 1", model_input("0 0 0\n", reaches_5706), "x\n",
       fault(stmt::kCheckReachName, "",
             "Index '5706' of dimension 1 of array 'chstrm' above upper bound of 5705"),
       3 + 5705, " 5706    2    0    0   1.00000   0.00010    0    0",
       "    1    1    1    1    1   100.0 ", 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Parameters p;
    p.counts = c.counts;
    auto r = run_study(dir, p, c.model, c.names);
    EXPECT_EQ(r.result.status, 2) << c.what;
    EXPECT_EQ(r.result.err, c.err) << c.what;
    auto lines = records(r.output);
    ASSERT_EQ(lines.size(), c.records) << c.what;
    EXPECT_EQ(lines[2], c.item1) << c.what;
    EXPECT_EQ(lines.back(), c.last) << c.what;
    EXPECT_EQ(after_echo(r.result.out).size(), c.console_after_echo) << c.what;
  }
}

TEST(BrenlowRewrite, InputFaults) {
  const std::string in = " (unit = 1, file = 'model.sfr')";
  struct Case {
    const char* what;
    std::string model;
    std::string err;
    std::size_t output_records;  // what stays written before the fault
  };
  // Records go out as they are read, so the counts follow the place of the fault. With fewer
  // blocks than ITMP, two opening lines, item 1, two reaches, item 5 and one block of three lines
  // make 9.
  const Case cases[] = {
      {"empty input", "", fault(stmt::kReadOpeningLine, in, "End of file"), 0},
      {"missing input: created empty", std::string(kNoFile),
       fault(stmt::kReadOpeningLine, in, "End of file"), 0},
      {"one opening line", "# only\n", fault(stmt::kReadOpeningLine, in, "End of file"), 1},
      {"fewer reaches than NSTRM", "a\nb\n2 2 0 0 1.0 0.0001 0 0\n1 1 1 1 1 100.\n",
       fault(stmt::kReadReach, in, "End of file"), 4},
      {"NSTRM not an integer", "a\nb\n2.5 2 0 0 1.0 0.0001 0 0\n",
       fault(stmt::kReadItem1, in, "Bad integer for item 1 in list input"), 2},
      {"no period", model_input(""), fault(stmt::kReadItem5, in, "End of file"), 5},
      {"fewer blocks than ITMP", model_input("2 0 0\n" + std::string(kBlock)),
       fault(stmt::kReadCopiedLine, in, "End of file"), 9},
      {"a word where RCHLEN stands", model_input("", "1 1 1 1 1 long\n"),
       fault(stmt::kReadReach, in, "Bad real number in item 6 of list input"), 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Parameters p;
    p.counts = "2 1";
    auto r = run_study(dir, p, c.model);
    EXPECT_EQ(r.result.status, 2) << c.what;
    EXPECT_EQ(r.result.err, c.err) << c.what;
    EXPECT_EQ(records(r.output).size(), c.output_records) << c.what;
    // Holds for the missing input too: the open creates it empty, and the fault then comes from
    // the first read.
    EXPECT_TRUE(std::filesystem::exists(dir / "model.sfr")) << c.what;
  }
}

TEST(BrenlowRewrite, AugmentedBlockOfAnotherLayoutIsAReadFault) {
  TempDir dir;
  Parameters p = augmented({12}, {{1939, "1"}});
  p.counts = "2 1";
  // 6b with four values: the fifth is taken from 6c's line, and 6c from a word.
  auto r = run_study(dir, p, model_input("1 0 0\n1 0 0 0 1 0 0 0\n1 2 3 4\n1 2 3 4 5\nword\n"));
  EXPECT_EQ(r.result.status, 2);
  EXPECT_EQ(r.result.err, fault(stmt::kRead6c, " (unit = 1, file = 'model.sfr')",
                                "Bad real number in item 1 of list input"));
  // 6a and 6b are written, and the log line is on the console.
  auto lines = records(r.output);
  // Two opening lines, item 1, two reaches, item 5, and then the 6a and 6b lines of the block that
  // fails at 6c.
  ASSERT_EQ(lines.size(), 8u);
  // Four values come from the 6b line, and the fifth is the 1 that starts the next line. The rest
  // of that line is dropped, so the read of 6c begins at the word.
  EXPECT_EQ(lines[7], "  1.000000  2.00     3.000      4.00      1.00");
  EXPECT_EQ(log_lines(r.result.out).size(), 1u);
}

TEST(BrenlowRewrite, OneFileNamedTwiceCannotBeBothInputAndOutput) {
  TempDir dir;
  Parameters p;
  // The name is spelled differently from the input's on purpose: the run must see that both names
  // lead to one file, which comparing the texts would not show.
  p.scenario = "'./model.sfr'";  // quoted: a slash would end the read
  const std::string model = model_input("1 0 0\n" + std::string(kBlock));
  auto r = run_study(dir, p, model);
  EXPECT_EQ(r.result.status, 2);
  EXPECT_EQ(r.result.err, fault(stmt::kOpenScenarioOutput, " (unit = 2, file = './model.sfr')",
                                "File already opened in another unit"));
  // The refused open must not have emptied or changed the input.
  EXPECT_EQ(testing_support::read_file(dir / "model.sfr"), model);
}

TEST(BrenlowRewrite, AnExistingOutputHoldsExactlyTheRunsRecords) {
  TempDir dir;
  Parameters p;
  p.counts = "2 0";
  const std::string old(10000, 'o');
  testing_support::write_file(dir / "scenario.sfr", old);
  // Opening the output leaves its old content in place; the run fails at its first read, before
  // anything is written.
  auto r = run_study(dir, p, "");  // ends before its first write: the old file stays
  EXPECT_EQ(r.result.status, 2);
  EXPECT_EQ(r.output, old);
  r = run_study(dir, p, model_input(""));
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  // The new records are far shorter than the 10000 characters there before, so equality shows that
  // no old text is left behind them.
  EXPECT_EQ(r.output, network_output());
}

TEST(BrenlowRewrite, OpeningLinesArePaddedOrCutTo128) {
  TempDir dir;
  Parameters p;
  p.counts = "2 0";
  // The line before this one is empty, so one opening line has to be filled up and the other cut
  // by 12 characters.
  const std::string longer(140, 'w');
  auto r = run_study(dir, p, "\n" + longer + "\n2 0 0 0 1 1 0 0\n1 1 1 1 1 1\n1 1 1 1 1 1\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.output);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string(128, ' '));
  EXPECT_EQ(lines[1], longer.substr(0, 128));
  auto con = after_echo(r.result.out);
  // Two opening lines and item 1: with no period there is no log heading. On the console a blank
  // stands before each line, which makes 129 characters.
  ASSERT_EQ(con.size(), 3u);
  EXPECT_EQ(con[0], std::string(129, ' '));
  EXPECT_EQ(con[1], " " + longer.substr(0, 128));
}

TEST(BrenlowAugmentation, DecisionAndRateInSinglePrecision) {
  struct Case {
    const char* what;
    std::string may_switch;
    std::string flow_1940;
    std::string log;  // empty: May 1940 is not augmented
  };
  // A month is on for the value 1 alone, and the flow must be above 1e-6. A flow of 0.0000011 adds
  // 0.09504, printed 0.10, to the 1.5 of the block. In the case one ulp above one, the text lies
  // just over half way to the next single-precision value; a double would drop that excess and
  // then round to 1, giving 86400.00 instead of 86400.01.
  const Case cases[] = {
      {"on", "1", "12.3", " 05/1940    1       1062721.50      1062720.00           12.30 stream one"},
      {"switch 2 is off", "2", "12.3", ""},
      {"switch -1 is off", "-1", "12.3", ""},
      {"0.000001 is not above 1e-6", "1", "0.000001", ""},
      {"0.0000011 is", "1", "0.0000011", " 05/1940    1             1.60            0.10            0.00 stream one"},
      {"a negative flow never augments", "1", "-5", ""},
      {"NaN is not above", "1", "NaN", ""},
      {"zero", "1", "0", ""},
      {"exactly one", "1", "1", " 05/1940    1         86401.50        86400.00            1.00 stream one"},
      // Read straight to the single-precision value next above 1, never through a double.
      {"one ulp above one", "1", "1.0000000596046447753906258",
       " 05/1940    1         86401.51        86400.01            1.00 stream one"},
      // 1e7 x 86400 rounds to 864000016384 in single precision, FLOW 1.5 is lost
      // in the sum, and the quotient by 86400 rounds to 1e7: values held in double
      // precision would print 864000000000.00 for the rate, 864000000001.50 or
      // 864000016385.50 for the sum and 10000000.19 for the quotient.
      {"a large flow: the rate, the sum and the quotient in single precision", "1", "1e7",
       " 05/1940    1  864000016384.00 864000016384.00     10000000.00 stream one"},
      {"1e39 is an infinity", "1", "1e39",
       " 05/1940    1         Infinity        Infinity        Infinity stream one"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Parameters p = augmented({}, {{1940, c.flow_1940}});
    // augmented() writes only 0 and 1, so the switches are put in by hand, with the case's value
    // as the fifth, May.
    p.monaug = "0 0 0 0 " + c.may_switch + " 0 0 0 0 0 0 0";
    p.counts = "2 6";
    std::string periods;
    for (int period = 1; period <= 6; ++period) periods += std::string(kPeriodHead) + std::string(kBlock);
    auto r = run_study(dir, p, model_input(periods));
    ASSERT_EQ(r.result.status, 0) << c.what << r.result.err;
    auto log = log_lines(r.result.out);
    if (c.log.empty()) {
      EXPECT_TRUE(log.empty()) << c.what;
      // Without augmentation the block of period 6, May 1940, is copied like that of period 5
      // before it.
      EXPECT_NE(r.output.find(std::string(kBlockCopied) + item5(kItem5One, 6) + std::string(kBlockCopied)),
                std::string::npos)
          << c.what;
    } else {
      ASSERT_EQ(log.size(), 1u) << c.what;
      EXPECT_EQ(log[0], c.log) << c.what;
    }
  }
}

TEST(BrenlowAugmentation, InfiniteFlowAugmentsEveryMonthThatIsOn) {
  TempDir dir;
  // December and February are on, so of the four periods from 12/1939 to 03/1940 the first and the
  // third are augmented; the infinite flow of 1940 must not reach January or March.
  Parameters p = augmented({12, 2}, {{1939, "1e39"}, {1940, "1e39"}});
  p.counts = "2 4";
  std::string periods;
  for (int period = 1; period <= 4; ++period) periods += std::string(kPeriodHead) + std::string(kBlock);
  auto r = run_study(dir, p, model_input(periods));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto log = log_lines(r.result.out);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 8), " 12/1939");
  EXPECT_EQ(log[1].substr(0, 8), " 02/1940");
  // The infinity goes into the flow column of the output as a word, right-aligned like a number,
  // and the rest of the line is unaffected.
  EXPECT_NE(r.output.find("    1    0    2    0        Infinity            0.00    0.0000000    0.0000000\r\n"),
            std::string::npos);
}

}  // namespace
