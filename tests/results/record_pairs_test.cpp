/*
 * Checks read_budget_pair and read_head_pair against binary files put together record by record.
 * Each test joins headers and 335 by 180 arrays into a file, opens it through a PairRun and reads
 * the pairs back into a Grid. Every layer image carries its own cell values, so holds_layer can
 * tell which array a call has stored. Failures are caught by PairRun::fault_of, and the console
 * file is then read back to see which headers were echoed before the fault.
 */
#include "results/record_pairs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/program_frame.h"
#include "results/results_program.h"
#include "tests/support/binary_record_writer.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using namespace results;
using namespace testing_support;

namespace {

// All the numbers here and in kHead differ, so the statement kept in a Fault shows which read
// raised it.
constexpr BudgetPairStatements kBudget{101, 102, 103};
constexpr HeadPairStatements kHead{201, 202};

// A frame whose console goes to a file, with binary files opened on it.
class PairRun {
 public:
  PairRun() {
    out_fd_ = ::open((dir_ / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    err_fd_ = ::open((dir_ / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    frame_ = std::make_unique<ProgramFrame>("Pelmark", results::kStartupProfile, out_fd_, err_fd_);
  }
  ~PairRun() {
    // The frame writes to these descriptors, so it has to go before they are closed. Left to the
    // member destructors, it would be destroyed only after this body, with both descriptors
    // already closed.
    frame_.reset();
    ::close(out_fd_);
    ::close(err_fd_);
  }
  // The tests declare the reader after the PairRun, so it is destroyed before the frame it was
  // opened on.
  BinaryRecordReader open(int unit, const std::string& name, std::string_view content) {
    write_file(dir_ / name, content);
    return open_binary(*frame_, 1, unit, path(name));
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  Channel& console() { return frame_->console(); }
  // Every console record completed so far.
  std::string console_text() {
    // Without the flush, records still held in the output buffer would be absent from the file
    // that is read next.
    frame_->console().output().flush(0);
    return read_file(dir_ / "console");
  }
  // Runs the action; the fault it raises, if any.
  std::optional<Fault> fault_of(const std::function<void()>& action) {
    try {
      action();
    } catch (const Fault& f) {
      // A record that the failed action left half built is dropped, so it does not show up in the
      // text that console_text reads afterwards.
      frame_->console().output().drop_record();
      return f;
    }
    return std::nullopt;
  }

 private:
  // Declared first, so the directory exists before the constructor body creates the console files
  // in it and is removed last.
  TempDir dir_;
  int out_fd_, err_fd_;
  std::unique_ptr<ProgramFrame> frame_;
};

// Gives each cell of each layer a different value: column 335, row 180 of layer 2 holds 2000000 +
// 180000 + 335 + 0.5 = 2180335.5. A shifted, transposed or wrong array therefore cannot pass for
// the right one.
double cell_value(int col, int row, int layer = 1) { return layer * 1e6 + row * 1000.0 + col + 0.5; }
std::string layer_image(int layer) {
  return grid_image([layer](int c, int r) { return cell_value(c, r, layer); });
}

::testing::AssertionResult holds_layer(const Grid<double>& g, int layer) {
  // Columns and rows count from 1. The comparison is exact, because the values end in .5 and are
  // small enough for a double to hold without rounding. The first differing cell ends the search
  // and is named in the message.
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col)
      if (g(col, row) != cell_value(col, row, layer))
        return ::testing::AssertionFailure() << "cell (" << col << ", " << row << ") holds " << g(col, row);
  return ::testing::AssertionSuccess();
}

// One budget pair: header data and array data, each as one record.
std::string budget_pair(std::string_view header, std::string_view array) {
  return record(header) + record(array);
}

TEST(BudgetPair, PairsAreReadInTurnAndEachHeaderIsEchoedBeforeItsArray) {
  PairRun run;
  std::string file = budget_pair(budget_header(1, 2, "         STORAGE"), layer_image(1)) +
                     budget_pair(budget_header(3, 817, "   CONSTANT HEAD", 335, 180, 1), layer_image(2));
  BinaryRecordReader cbb = run.open(15, "case.cbb", file);
  Grid<double> storage("storage"), ch("ch");
  // The first call stores its step in own_kstp and the second in kstp, while both share kper.
  // After the second call own_kstp must still be 1, whereas kper has gone from 2 to 817.
  std::int32_t kstp = 0, own_kstp = 0, kper = 0;
  read_budget_pair(cbb, kBudget, run.console(), storage, own_kstp, kper, 1, 12, 1939);
  EXPECT_EQ(own_kstp, 1);
  EXPECT_EQ(kper, 2);
  EXPECT_TRUE(holds_layer(storage, 1));
  read_budget_pair(cbb, kBudget, run.console(), ch, kstp, kper, 3, 1, 2007);
  EXPECT_EQ(kstp, 3);
  EXPECT_EQ(own_kstp, 1);
  EXPECT_EQ(kper, 817);
  EXPECT_TRUE(holds_layer(ch, 2));
  // An echo line holds the six header fields first and then the three numbers the caller passed,
  // so the second line ends in 3, 1 and 2007.
  EXPECT_EQ(run.console_text(), crlf("    1    2         STORAGE  335  180    1    1   12 1939\n"
                                     "    3  817   CONSTANT HEAD  335  180    1    3    1 2007\n"));
}

TEST(BudgetPair, LongerRecordsAndFramesGiveTheSamePair) {
  // This label has 17 characters and the header field holds 16, so the echo expected below ends in
  // "FAC".
  const std::string header = budget_header(2, 14, "  FLOW FRONT FACE");
  // The image is 335 * 180 * 8 = 482400 bytes, which is what the frames of 300000 and 182400 bytes
  // add up to.
  const std::string array = layer_image(1);
  // In the last case the frames of 6, 4 and 26 bytes make up the 36-byte header. KPER takes bytes
  // 5 to 8, so the first frame ends in its middle, and the second ends two characters into the
  // text.
  struct Case {
    const char* what;
    std::string pair;
  } cases[] = {
      {"exact records", budget_pair(header, array)},
      {"40-byte header", budget_pair(header + int32_image(-1), array)},
      {"three layers", budget_pair(header, array + layer_image(2) + layer_image(3))},
      {"array in frames of -300000 and 182400", record(header) + record_in_frames(array, {300000, 182400})},
      {"header in frames split inside KPER and the text",
       record_in_frames(header, {6, 4, 26}) + record(array)},
  };
  for (const auto& c : cases) {
    PairRun run;
    // The pair is followed by an exact pair, which must come next.
    BinaryRecordReader wbd =
        run.open(11, "case.wbd", c.pair + budget_pair(budget_header(3, 15, "           WELLS"), layer_image(4)));
    Grid<double> well("well");
    std::int32_t kstp = 0, kper = 0;
    read_budget_pair(wbd, kBudget, run.console(), well, kstp, kper, 2, 5, 1950);
    EXPECT_EQ(kstp, 2) << c.what;
    EXPECT_EQ(kper, 14) << c.what;
    EXPECT_TRUE(holds_layer(well, 1)) << c.what;
    // Surplus bytes of the first pair, such as layers 2 and 3 or the extra header integer, must
    // have been skipped by now. Otherwise this call would not find period 15 and layer 4.
    read_budget_pair(wbd, kBudget, run.console(), well, kstp, kper, 3, 5, 1950);
    EXPECT_EQ(kper, 15) << c.what;
    EXPECT_TRUE(holds_layer(well, 4)) << c.what;
    EXPECT_EQ(run.console_text(), crlf("    2   14  FLOW FRONT FAC  335  180    1    2    5 1950\n"
                                       "    3   15           WELLS  335  180    1    3    5 1950\n"))
        << c.what;
  }
}

TEST(BudgetPair, EchoFieldsAreRightAlignedOrAsterisksAndTextBytesUnchanged) {
  // Five columns hold 99999 and -9999 but not 100000 or -12345, which become asterisks. The
  // control byte and the NUL bytes in the texts must come through as they are.
  struct Case {
    std::int32_t kstp, kper;
    std::string text;
    std::int32_t ncol, nrow, nlay;
    std::int32_t istp, imo, iyr;
    std::string line;
  } cases[] = {
      {123456, 1, "         STORAGE", 335, 180, 1, 1, 12, 1939,
       "*****    1         STORAGE  335  180    1    1   12 1939"},
      {-1234, -12345, "mixed Case t\x01xt!", 99999, 100000, -9999, 3, 1, 123456,
       "-1234*****mixed Case t\x01xt!99999*****-9999    3    1*****"},
      {0, 0, std::string(16, '\0'), 0, 0, 0, 2, 6, 1940,
       "    0    0" + std::string(16, '\0') + "    0    0    0    2    6 1940"},
  };
  for (const auto& c : cases) {
    PairRun run;
    // The array record is a full 335 by 180 layer in every case, whatever sizes the header states,
    // so only the echo varies.
    BinaryRecordReader rbd =
        run.open(12, "case.rbd", budget_pair(budget_header(c.kstp, c.kper, c.text, c.ncol, c.nrow, c.nlay),
                                             layer_image(1)));
    Grid<double> rech("rech");
    std::int32_t kstp = 0, kper = 0;
    read_budget_pair(rbd, kBudget, run.console(), rech, kstp, kper, c.istp, c.imo, c.iyr);
    // Guards the expected text itself: 5 + 5 + 16 + 6 * 5 = 56 characters.
    ASSERT_EQ(c.line.size(), 56u);
    EXPECT_EQ(run.console_text(), c.line + "\r\n") << c.kstp;
  }
}

TEST(BudgetPair, Faults) {
  const std::string header = record(budget_header(1, 1, "              ET"));
  // The cases cut the file at different places. An array of 241200 bytes is half of the 482400
  // needed, so the record ends too early, while 482399 bytes under a stated length of 482400 end
  // the file inside the record. In the last case the first pair still reads well without its
  // trailing length, and only the next header read meets the end of the file.
  struct Case {
    const char* what;
    std::string file;
    int pairs;  // pairs to read; the last one faults
    int statement;
    std::string_view cause;
    int echo_lines;
  } cases[] = {
      {"single-precision array: echo line, then the fault",
       header + record(std::string(241200, '\0')), 1, kBudget.array, kBinaryPastEndOfRecord, 1},
      {"header record of length 0", record(""), 1, kBudget.header, kBinaryPastEndOfRecord, 0},
      {"empty file", "", 1, kBudget.header, kBinaryEndOfFile, 0},
      {"file of 2 bytes", std::string("\x24\x00", 2), 1, kBudget.header, kBinaryCorruptFile, 0},
      {"array record missing", header, 1, kBudget.array, kBinaryEndOfFile, 1},
      {"file ends inside the array", header + int32_image(482400) + std::string(482399, '\0'), 1,
       kBudget.array, kBinaryStructureCorrupted, 1},
      {"third pair of a step missing",
       budget_pair(budget_header(1, 1, "         STORAGE"), layer_image(1)) +
           budget_pair(budget_header(1, 1, "   CONSTANT HEAD"), layer_image(2)),
       3, kBudget.header, kBinaryEndOfFile, 2},
      {"last array without trailing length, then the next pair",
       header + int32_image(482400) + layer_image(1), 2, kBudget.header, kBinaryEndOfFile, 1},
  };
  for (const auto& c : cases) {
    PairRun run;
    BinaryRecordReader ebd = run.open(13, "case.ebd", c.file);
    Grid<double> et("et");
    std::int32_t kstp = 0, kper = 0;
    // Pairs before the last one must succeed. They are read outside fault_of, so a Fault raised
    // here would escape and fail the test.
    for (int i = 1; i < c.pairs; ++i)
      read_budget_pair(ebd, kBudget, run.console(), et, kstp, kper, i, 1, 1941);
    auto fault = run.fault_of(
        [&] { read_budget_pair(ebd, kBudget, run.console(), et, kstp, kper, c.pairs, 1, 1941); });
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(fault->cause, c.cause) << c.what;
    EXPECT_EQ(fault->statement, c.statement) << c.what;
    EXPECT_EQ(fault->unit, 13) << c.what;
    EXPECT_EQ(fault->file, run.path("case.ebd")) << c.what;
    std::string console = run.console_text();
    // An echo line takes 56 characters and CR LF, 58 bytes in all. A fault in the array read still
    // counts the echo of its own header, a fault in the header read does not.
    EXPECT_EQ(console.size(), 58u * c.echo_lines) << c.what;
  }
}

TEST(HeadPair, FieldsAndHeadsAreStoredAndTheRestOfTheHeaderPassedOver) {
  // The second round adds 12 bytes to the first header only. They must be passed over, or the
  // array read after it would go wrong.
  for (std::string extra : {std::string(), std::string(12, 'x')}) {
    PairRun run;
    std::string file = record(head_header(3, 2, 30.4375, 40.583333333333336, "            HEAD", 335, 180, 1) + extra) +
                       record(layer_image(1)) +
                       record(head_header(1, 3, 10.145833333333334, 50.729166666666671)) +
                       record_in_frames(layer_image(2) + layer_image(3), {300000, 664800});
    // The last array record holds layers 2 and 3 in frames of 300000 and 664800 bytes, together 2
    // * 482400. Layer 2 spans both frames, and only that layer is stored.
    BinaryRecordReader hds = run.open(17, "case.hds", file);
    Grid<double> heads("heads");
    std::int32_t kstp = 0, kper = 0;
    double pertim = 0, totim = 0;
    read_head_pair(hds, kHead, heads, kstp, kper, pertim, totim);
    EXPECT_EQ(kstp, 3);
    EXPECT_EQ(kper, 2);
    EXPECT_EQ(pertim, 30.4375);
    EXPECT_EQ(totim, 40.583333333333336);
    EXPECT_TRUE(holds_layer(heads, 1));
    read_head_pair(hds, kHead, heads, kstp, kper, pertim, totim);
    EXPECT_EQ(kstp, 1);
    EXPECT_EQ(kper, 3);
    EXPECT_EQ(pertim, 10.145833333333334);
    EXPECT_EQ(totim, 50.729166666666671);
    EXPECT_TRUE(holds_layer(heads, 2));
    // Unlike a budget pair, a head pair leaves no echo on the console.
    EXPECT_EQ(run.console_text(), "");
  }
}

TEST(HeadPair, Faults) {
  // A head header takes 52 bytes: two integers, two doubles, 16 characters and three integers.
  // Cutting it to 48 removes just the last integer, so the fault belongs to the header read
  // although a whole array follows.
  struct Case {
    const char* what;
    std::string file;
    int statement;
    std::string_view cause;
  } cases[] = {
      {"header without ILAY", record(head_header(1, 1, 1.0, 1.0).substr(0, 48)) + record(layer_image(1)),
       kHead.header, kBinaryPastEndOfRecord},
      {"single-precision heads", record(head_header(1, 1, 1.0, 1.0)) + record(std::string(241200, '\0')),
       kHead.array, kBinaryPastEndOfRecord},
      {"empty file", "", kHead.header, kBinaryEndOfFile},
  };
  for (const auto& c : cases) {
    PairRun run;
    BinaryRecordReader hds = run.open(17, "case.hds", c.file);
    Grid<double> heads("heads");
    std::int32_t kstp = 0, kper = 0;
    double pertim = 0, totim = 0;
    auto fault = run.fault_of([&] { read_head_pair(hds, kHead, heads, kstp, kper, pertim, totim); });
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(fault->cause, c.cause) << c.what;
    EXPECT_EQ(fault->statement, c.statement) << c.what;
    EXPECT_EQ(fault->unit, 17) << c.what;
  }
}

}  // namespace
