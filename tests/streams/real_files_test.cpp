// Real Streamflow-Routing inputs from public models, read as model stream-routing
// inputs.

#include <gtest/gtest.h>

#include "streams/statements.h"
#include "tests/streams/brenlow_study.h"

using namespace brenlow_test;
using testing_support::crlf;
using testing_support::has_real_files;
using testing_support::read_file;
using testing_support::real_file;
using testing_support::TempDir;
namespace stmt = streams::stmt;

namespace {

// The opening line as it is written, filled with blanks to 128 characters. The text must not be
// longer than that: the difference is unsigned, so 129 characters would ask for a huge string and
// throw.
std::string padded128(std::string_view s) { return std::string(s) + std::string(128 - s.size(), ' '); }

TEST(BrenlowRealFiles, StraightRiverInputAsItStands) {
  if (!has_real_files()) GTEST_SKIP() << "no real model files";
  TempDir dir;
  // Period 1 is 12/1939, so this switch and this flow augment the one period of the run, at the
  // default position 1.
  Parameters p = augmented({12}, {{1939, "2.5"}});
  p.counts = "10 1";
  std::string names = "'names of the reaches'\n";
  for (int i = 1; i <= 10; ++i) names += "Straight River " + std::to_string(i) + "\n";
  auto r = run_study(dir, p, read_file(real_file("test032.sfr")), names);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  std::string expected =
      padded128("# SIMPLE STRAIGHT RIVER --> ROUTING FROM PARENT TO CHILD THEN CHILD TO PARENT") + "\n" +
      padded128("# STEFFEN MEHL: 06/29/2007") + "\n" +
      "   10    1    0    0   1.00000   0.00010   -1   19\n";
  // In this model the column, the reach number and the name number run together, so j fills the
  // three places. The longest line, for reach 10, takes 52 characters and fits the buffer.
  for (int j = 1; j <= 10; ++j) {
    char reach[64];
    std::snprintf(reach, sizeof reach, "    1    1%5d    1%5d  1000.0 Straight River %d\n", j, j, j);
    expected += reach;
  }
  // The added rate is 2.5 x 86400 = 216000, which on top of the file's own flow of 25 gives
  // 216025.00.
  expected += "    1   -1    0" + std::string(30, ' ') + "12/1939 sp=predev\n" +
              "    1    1    0    0       216025.00            0.00    0.0000000    0.0000000\n"
              "  0.020000  1.50    11.000     20.00      1.20\n"
              "  0.020000  1.50     4.000     20.00      1.20\n";
  EXPECT_EQ(r.output, crlf(expected));
  auto con = after_echo(r.result.out);
  // Two opening lines, item 1, the log heading and one log line.
  ASSERT_EQ(con.size(), 5u);
  EXPECT_EQ(con[2], "    10    1    0    0   1.00000   0.00010   -1   19");
  EXPECT_EQ(con[4], " 12/1939    1        216025.00       216000.00            2.50 Straight River 1");
}

TEST(BrenlowRealFiles, CrLfInputWithTwoOpeningLinesPutBeforeIt) {
  if (!has_real_files()) GTEST_SKIP() << "no real model files";
  TempDir dir;
  Parameters p = augmented({1}, {{1940, "1"}});
  // No reach names and three periods, 12/1939 to 02/1940, of which the flow of 1940 and the
  // January switch augment the middle one.
  p.counts = "0 3";
  auto r = run_study(dir, p, "# opening one\n# opening two\n" + read_file(real_file("sfrtest00.sfr")), "x\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // The asterisks stand for a number too wide for its ten columns; the run goes on after it.
  std::string expected = padded128("# opening one") + "\n" + padded128("# opening two") + "\n" +
                         "   10    1    0    0**********   0.00010   -1    0\n";
  for (int j = 1; j <= 10; ++j) {
    char reach[64];
    std::snprintf(reach, sizeof reach, "    1    5%5d    1%5d   150.0 \n", j, j);
    expected += reach;
  }
  // Periods 1 and 3 are copied, so their numbers keep the spacing of the input, while period 2
  // comes out in fixed columns. Its flow of 100 becomes 100 + 86400 = 86500.00.
  const std::string copied = "1  0  0  0 100 50  0  0\n45  5  1000 20  1\n45  5   999 20  1\n";
  const std::string labels = std::string(30, ' ');
  expected += "    1    1    1" + labels + "12/1939 sp=predev\n" + copied +
              "    1    1    1" + labels + "01/1940 sp=    1\n" +
              "    1    0    0    0        86500.00           50.00    0.0000000    0.0000000\n"
              " 45.000000  5.00  1000.000     20.00      1.00\n"
              " 45.000000  5.00   999.000     20.00      1.00\n" +
              "    1    1    1" + labels + "02/1940 sp=    2\n" + copied;
  EXPECT_EQ(r.output, crlf(expected));
  auto log = log_lines(r.result.out);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], " 01/1940    1         86500.00        86400.00            1.00 ");
}

TEST(BrenlowRealFiles, DiversionLineOfAnotherLayoutIsSteppedBackAndReadAgain) {
  if (!has_real_files()) GTEST_SKIP() << "no real model files";
  TempDir dir;
  // Counted in three-line blocks, position 4 of the first period starts on the
  // diversion's 6a line (IUPSEG 1, IPRIOR 0).
  Parameters p = augmented({12}, {{1939, "1"}}, "4");
  p.counts = "0 1";
  // The input has one opening line of its own, so one more is put before it to bring item 1 to the
  // third line.
  auto r = run_study(dir, p, "# opening put before it\n" + read_file(real_file("test1tr.sfr")), "x\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  auto lines = records(r.output);
  // Two opening lines, item 1, 36 reaches, item 5 and eight blocks of three lines. The blocks
  // start at index 40, so position 4 starts at 40 + 3 x 3 = 49.
  ASSERT_EQ(lines.size(), 2u + 1 + 36 + 1 + 8 * 3);
  EXPECT_EQ(lines[2], "   36    8    0    0   1.48600   0.00010   -1   81");
  EXPECT_EQ(lines[3], "    1    1    1    1    1  4500.0 ");
  EXPECT_EQ(lines[39], "    8    0    0" + std::string(30, ' ') + "12/1939 sp=predev");
  EXPECT_EQ(lines[40], "  1 4 2 0 11 25.0  0.0  0.0E-08  0.0E-08");
  EXPECT_EQ(lines[49], "    3    0    5    1    0        86410.00            0.00    0.0000000    0.0000000");
  EXPECT_EQ(lines[50], "  0.000030  2.00  1075.000     10.00      2.00");
  EXPECT_EQ(lines[51], "  0.000030  2.00  1060.000      6.00      1.00");
  auto log = log_lines(r.result.out);
  ASSERT_EQ(log.size(), 1u);
  // The number after the month is the segment number read from the line, here 3, and not the
  // position 4 that chose the block.
  EXPECT_EQ(log[0], " 12/1939    3         86410.00        86400.00            1.00 ");
}

TEST(BrenlowRealFiles, LinesOfAnotherLayoutGiveReadFaults) {
  if (!has_real_files()) GTEST_SKIP() << "no real model files";
  const std::string in = " (unit = 1, file = 'model.sfr')";
  const std::string model = read_file(real_file("test1tr.sfr"));
  struct Case {
    const char* what;
    std::string model;
    std::string counts;
    std::string err;
    std::size_t output_records;
  };
  const Case cases[] = {
      // One opening line only: item 1 becomes the second opening line, item 1 is
      // taken from the first two reach records, and from there on every period
      // takes four reach records, until item 5 of period 10 meets a line of reals.
      {"as it stands", model, "0 10", fault(stmt::kReadItem5, in, "Bad integer for item 1 in list input"),
       2 + 1 + 1 + 9 * 4},
      // The extra 6d and 6e lines of the first period put item 5 of the second
      // period on a line of reals.
      {"a second period", "# opening put before it\n" + model, "0 2",
       fault(stmt::kReadItem5, in, "Bad integer for item 1 in list input"), 2 + 1 + 36 + 1 + 24},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Augmentation is off by default, so the blocks are copied as text whatever they hold. A
    // layout that does not fit therefore comes to light at the next item 5, where integers are
    // needed.
    Parameters p;
    p.counts = c.counts;
    auto r = run_study(dir, p, c.model, "x\n");
    EXPECT_EQ(r.result.status, 2) << c.what;
    EXPECT_EQ(r.result.err, c.err) << c.what;
    // What was written before the fault stays in the output, so the count tells how far the run
    // came: 40 records in the first case and 64 in the second.
    EXPECT_EQ(records(r.output).size(), c.output_records) << c.what;
  }
}

}  // namespace
