/*
 * Checks how binary records framed by leading and trailing lengths are read: values bit for bit,
 * unread rests, records continued over several frames, and the fault for each kind of damage. A
 * test builds its bytes with the image, frame and record helpers, puts them in a temporary file
 * and reads them through a Channel and a BinaryRecordReader. The reading helpers set a new
 * statement number before each call, so a fault shows how far the reading got. Several tests
 * append a small marker record, whose value proves that the reader stopped exactly at the next
 * record.
 */
#include "common/binary_record_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/program_frame.h"
#include "results/results_program.h"
#include "tests/support/binary_record_writer.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using namespace testing_support;

namespace {

// The channel number that the fault tests expect to find in the fault.
constexpr int kUnit = 15;
// One layer of doubles: 335 columns x 180 rows x 8 bytes.
constexpr std::size_t kGridBytes = 482400;

// A binary record file on a read-only channel, with its reader.
class BinaryFile {
 public:
  // The content is written first and then opened again for reading. The channel is given the bare
  // name, not the temporary path, so that faults can be compared with a fixed file name.
  explicit BinaryFile(std::string_view content) {
    write_file(dir_ / "case.cbb", content);
    int fd = ::open((dir_ / "case.cbb").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open fixture");
    channel_ = std::make_unique<Channel>(kUnit, fd, "case.cbb", Access::ReadOnly, RecordKind::Binary,
                                         false, true);
    reader_ = std::make_unique<BinaryRecordReader>(*channel_);
  }
  BinaryRecordReader& reader() { return *reader_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  // The order of these members matters: the reader refers to the channel, and members are
  // destroyed in reverse, so the reader goes first, then the channel, then the directory.
  TempDir dir_;
  std::unique_ptr<Channel> channel_;
  std::unique_ptr<BinaryRecordReader> reader_;
};

// Returns a copy of the fault that the action throws. When nothing is thrown, the test is marked
// as failed but goes on with an empty fault; other exceptions pass through.
Fault fault_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Fault& f) {
    return f;
  }
  ADD_FAILURE() << "no fault";
  return {};
}

// Cell values that tell every cell apart, including bit patterns a conversion
// would not keep: negative zero, infinities and a signalling NaN with a payload.
std::uint64_t cell_bits(int col, int row) {
  // The special patterns include the first and the last cell of the grid, so both ends of the
  // array are covered.
  if (col == 1 && row == 1) return 0x8000000000000000u;   // -0.0
  if (col == 2 && row == 1) return 0x7ff0000000000000u;   // +inf
  if (col == 335 && row == 180) return 0x7ff4000000000123u;  // signalling NaN
  if (col == 7 && row == 9) return 0x0000000000000001u;   // smallest subnormal
  // Column 3 of row 2 gives 2003.25. Columns stay below 1000, so no two cells share a value, and
  // the quarter is exact in binary.
  double v = row * 1000.0 + col + 0.25;
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// The column runs fastest, which is the order in which read_grid is expected to fill the grid.
// Layers above 1 repeat one pattern ending in the layer number; it matches no cell of layer 1, so
// a read from the wrong layer shows.
std::string grid_of_cells(int layer = 1) {
  std::string s;
  s.reserve(kGridBytes);
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col)
      s += bits_image(layer == 1 ? cell_bits(col, row) : 0x4000000000000000u + layer);
  return s;
}

// True when every cell of the grid holds the bit pattern of cell_bits.
::testing::AssertionResult holds_cells(const Grid<double>& g) {
  // Stops at the first wrong cell and names it, rather than reporting up to 60300 of them.
  for (int row = 1; row <= 180; ++row)
    for (int col = 1; col <= 335; ++col) {
      std::uint64_t u;
      // Compared as bits, because a NaN is unequal even to itself and -0.0 equals +0.0.
      std::memcpy(&u, &g(col, row), sizeof u);
      if (u != cell_bits(col, row))
        return ::testing::AssertionFailure() << "cell (" << col << ", " << row << ") holds " << std::hex << u;
    }
  return ::testing::AssertionSuccess();
}

// The fields take 36 bytes in the record: 4 + 4 + 16 + 4 + 4 + 4. They are read one at a time, not
// as a block.
struct BudgetHeader {
  std::int32_t kstp, kper;
  Text<16> text;
  std::int32_t ncol, nrow, nlay;
};

// The record's statement is set by begin_record; the helpers below set one of
// their own before each later call, so that a fault's statement tells which call
// met it.
enum Stmt : int {
  // The numbers run on within a group, so KPER is 3 and NLAY is 7. The three groups do not
  // overlap, and a number therefore also tells which kind of record was being read.
  kHeaderBegin = 1, kHeaderKstp, kHeaderKper, kHeaderText, kHeaderNcol, kHeaderNrow, kHeaderNlay, kHeaderEnd,
  kArrayBegin = 11, kArrayRead, kArrayEnd,
  kMarkerBegin = 21, kMarkerRead, kMarkerEnd,
};

BudgetHeader read_budget_header(BinaryRecordReader& r) {
  BudgetHeader h;
  // The number stays on the channel until the next call changes it, so a read that throws leaves
  // its own number behind.
  auto at = [&](int statement) { r.channel().set_statement(statement); };
  r.begin_record(kHeaderBegin);
  // The comma operator finishes the call on its left before the read begins. Set afterwards, the
  // number would still be that of the previous step when a fault is thrown.
  at(kHeaderKstp), h.kstp = r.read_int32();
  at(kHeaderKper), h.kper = r.read_int32();
  at(kHeaderText), r.read_text(h.text);
  at(kHeaderNcol), h.ncol = r.read_int32();
  at(kHeaderNrow), h.nrow = r.read_int32();
  at(kHeaderNlay), h.nlay = r.read_int32();
  at(kHeaderEnd), r.end_record();
  return h;
}

// Takes one layer of 482400 bytes. If the record is longer, end_record has to pass over the rest.
void read_grid_record(BinaryRecordReader& r, Grid<double>& g) {
  r.begin_record(kArrayBegin);
  r.channel().set_statement(kArrayRead);
  r.read_grid(g);
  r.channel().set_statement(kArrayEnd);
  r.end_record();
}

// Tests give each marker a different value, so a reader that lands on the wrong record or between
// records shows up as a wrong number or a fault.
std::int32_t read_marker(BinaryRecordReader& r) {
  r.begin_record(kMarkerBegin);
  r.channel().set_statement(kMarkerRead);
  std::int32_t v = r.read_int32();
  r.channel().set_statement(kMarkerEnd);
  r.end_record();
  return v;
}

TEST(BinaryRecord, ExactRecordsAreReadWholeAndTheNextStartsAfterTheTrailingLength) {
  // Three records back to back, with 36, 482400 and 4 bytes of data; each is read to its last
  // byte, so nothing is left to pass over.
  BinaryFile f(record(budget_header(-7, 123456789, "    FLOW RIGHT FACE", 335, 180, -1)) +
               record(grid_of_cells()) + record(int32_image(4242)));
  BudgetHeader h = read_budget_header(f.reader());
  EXPECT_EQ(h.kstp, -7);
  EXPECT_EQ(h.kper, 123456789);
  // The name given has 19 characters and the field holds 16, so the last three are cut.
  EXPECT_EQ(h.text.view(), "    FLOW RIGHT F");
  EXPECT_EQ(h.ncol, 335);
  EXPECT_EQ(h.nrow, 180);
  EXPECT_EQ(h.nlay, -1);
  Grid<double> g("storage");
  read_grid_record(f.reader(), g);
  EXPECT_TRUE(holds_cells(g));
  EXPECT_EQ(read_marker(f.reader()), 4242);
}

TEST(BinaryRecord, ValuesAreTakenLittleEndianWhateverTheirBits) {
  // The first image has four different bytes, so a reversed order would give 0x04030201. The
  // others test the sign bit, which sits in the last byte. The lengths are spelled out because a
  // zero byte would otherwise end the literal.
  struct Case {
    std::string image;
    std::int32_t i;
  } ints[] = {
      {std::string("\x04\x03\x02\x01", 4), 0x01020304},
      {std::string("\xff\xff\xff\xff", 4), -1},
      {std::string("\x00\x00\x00\x80", 4), std::numeric_limits<std::int32_t>::min()},
      {std::string("\xff\xff\xff\x7f", 4), std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : ints) {
    BinaryFile f(record(c.image));
    f.reader().begin_record(1);
    EXPECT_EQ(f.reader().read_int32(), c.i);
  }
  // The second image has an all-ones exponent and a nonzero fraction, which makes it a NaN; its
  // bytes all differ, so a swapped pair would be seen.
  struct DCase {
    std::string image;
    std::uint64_t bits;
  } doubles[] = {
      {std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8), 0x3ff0000000000000u},  // 1.0
      {std::string("\x01\x02\x03\x04\x05\x06\xf7\xff", 8), 0xfff7060504030201u},  // NaN payload kept
      {std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8), 0x8000000000000000u},  // -0.0
  };
  for (const auto& c : doubles) {
    BinaryFile f(record(c.image));
    f.reader().begin_record(1);
    double d = f.reader().read_double();
    std::uint64_t u;
    // The bits are compared because the NaN case could never pass a comparison of doubles.
    std::memcpy(&u, &d, sizeof u);
    EXPECT_EQ(u, c.bits);
  }
}

TEST(BinaryRecord, UnreadRestOfARecordIsPassedOver) {
  // A 40-byte header, an array of three layers, a record of which nothing is read
  // and a continued record read only in its first frame: each is followed by a
  // marker record that must come next.
  std::string header40 = budget_header(3, 817, "         STORAGE") + int32_image(99);
  // 1447200 bytes, the sum of the frames 8, 700000 and 747192 used below.
  std::string three_layers = grid_of_cells(1) + grid_of_cells(2) + grid_of_cells(3);
  BinaryFile f(record(header40) + record(int32_image(1)) +                          //
               record(three_layers) + record(int32_image(2)) +                      //
               record(std::string(1000, 'x')) + record(int32_image(3)) +            //
               record_in_frames(three_layers, {8, 700000, 747192}) + record(int32_image(4)));
  BinaryRecordReader& r = f.reader();
  BudgetHeader h = read_budget_header(r);
  EXPECT_EQ(h.kstp, 3);
  EXPECT_EQ(h.kper, 817);
  EXPECT_EQ(h.nlay, 1);
  EXPECT_EQ(read_marker(r), 1);
  Grid<double> g("ch");
  // Reads the first layer; the other two, 964800 bytes, are left for end_record.
  read_grid_record(r, g);
  EXPECT_TRUE(holds_cells(g)) << "layer 1 of three";
  EXPECT_EQ(read_marker(r), 2);
  // Nothing is read, so all 1000 bytes are passed over.
  r.begin_record(1);
  r.end_record();
  EXPECT_EQ(read_marker(r), 3);
  // The one double read is exactly the 8-byte first frame. The rest of the record is two whole
  // continuation frames, which end_record has to follow to the last one.
  r.begin_record(1);
  EXPECT_EQ(r.read_double(), std::bit_cast<double>(cell_bits(1, 1)));
  r.end_record();
  EXPECT_EQ(read_marker(r), 4);
}

TEST(BinaryRecord, RecordInFramesGivesTheSameArrayAsOneFrame) {
  const std::string data = grid_of_cells();
  // Each list of frame sizes adds up to 482400. 300000 falls between two cells, seven frames of
  // one byte spread the first double over eight frames, and the last list cuts the final byte off
  // the signalling NaN in the last cell.
  const std::vector<std::string> files = {
      record(data),
      record_in_frames(data, {300000, 182400}),
      record_in_frames(data, {3, 482397}),  // the first boundary inside the first double
      record_in_frames(data, {1, 1, 1, 1, 1, 1, 1, 482393}),
      record_in_frames(data, {241200, 241199, 1}),
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    BinaryFile f(files[i] + record(int32_image(77)));
    Grid<double> g("rtface");
    read_grid_record(f.reader(), g);
    EXPECT_TRUE(holds_cells(g)) << "file " << i;
    EXPECT_EQ(read_marker(f.reader()), 77) << "file " << i;
  }
}

TEST(BinaryRecord, FrameBoundaryInsideAnItem) {
  // An integer, a double and an integer, split at every byte boundary, into two
  // frames and into three.
  const double pertim = 10.145833333333334;
  // 4 + 8 + 4 = 16 bytes, with boundaries possible after bytes 1 to 15.
  const std::string data = int32_image(-5) + double_image(pertim) + int32_image(6);
  for (std::size_t a = 1; a < data.size(); ++a) {
    // Starting at a, where the two cuts coincide, gives 15 files of two frames and 105 of three,
    // and no frame is empty. With a = 2 and b = 6, the middle frame holds the end of the first
    // integer and the start of the double.
    for (std::size_t b = a; b < data.size(); ++b) {
      std::string file = a == b ? record_in_frames(data, {a, data.size() - a})
                                : record_in_frames(data, {a, b - a, data.size() - b});
      BinaryFile f(file + record(int32_image(8)));
      BinaryRecordReader& r = f.reader();
      r.begin_record(1);
      EXPECT_EQ(r.read_int32(), -5) << a << "/" << b;
      EXPECT_EQ(r.read_double(), pertim) << a << "/" << b;
      EXPECT_EQ(r.read_int32(), 6) << a << "/" << b;
      r.end_record();
      EXPECT_EQ(read_marker(r), 8) << a << "/" << b;
    }
  }
}

TEST(BinaryRecord, FaultCauses) {
  using Action = std::function<void(BinaryRecordReader&)>;
  // Both numbers lie outside the ranges of Stmt, so they cannot be mistaken for a step of the
  // reading helpers.
  constexpr int kStmtBegin = 31;
  constexpr int kStmtSkip = 41;
  auto begin = [](BinaryRecordReader& r) { r.begin_record(kStmtBegin); };
  auto header = [](BinaryRecordReader& r) { read_budget_header(r); };
  auto grid = [](BinaryRecordReader& r) {
    Grid<double> g("well");
    read_grid_record(r, g);
  };
  auto header_then_grid = [](BinaryRecordReader& r) {
    read_budget_header(r);
    Grid<double> g("well");
    read_grid_record(r, g);
  };
  // A complete header record, put in front where the fault is to arise in the record after it.
  std::string hdr = record(budget_header(1, 1, "           WELLS"));
  struct Case {
    const char* what;
    std::string file;
    Action action;
    // Shows where the reading must stop. A header cut to 32 bytes still yields NROW, which ends at
    // byte 28 + 4, and fails at NLAY; a leading length of 0 passes begin_record and fails at KSTP.
    int statement;
    // The cause depends on what ran out. No byte at all where a frame should start is an end of
    // file, and one to three bytes of its length a corrupt file. Data that stops short of the
    // stated length is a corrupted structure, while a read beyond a complete record is past its
    // end.
    std::string_view cause;
  } cases[] = {
      {"empty file", "", begin, kStmtBegin, kBinaryEndOfFile},
      {"one byte", "\x24", begin, kStmtBegin, kBinaryCorruptFile},
      {"two bytes", std::string("\x24\x00", 2), begin, kStmtBegin, kBinaryCorruptFile},
      {"three bytes", std::string("\x24\x00\x00", 3), begin, kStmtBegin, kBinaryCorruptFile},
      {"leading length 0", record(""), header, kHeaderKstp, kBinaryPastEndOfRecord},
      {"header short of its last field", record(budget_header(1, 1, "x").substr(0, 32)), header, kHeaderNlay,
       kBinaryPastEndOfRecord},
      {"single-precision array", hdr + record(std::string(241200, '\0')), header_then_grid, kArrayRead,
       kBinaryPastEndOfRecord},
      {"file ends inside the array", hdr + int32_image(482400) + std::string(1000, '\0'),
       header_then_grid, kArrayRead, kBinaryStructureCorrupted},
      {"file ends inside an integer", int32_image(36) + std::string(6, '\0'), header, kHeaderKper,
       kBinaryStructureCorrupted},
      {"continuation frame missing", frame(std::string(4, '\0'), true), header, kHeaderKper, kBinaryEndOfFile},
      {"continuation frame of two bytes", frame(std::string(4, '\0'), true) + std::string(2, '\0'),
       header, kHeaderKper, kBinaryCorruptFile},
      {"continued record ends in a last frame too soon",
       frame(std::string(4, '\0'), true) + frame(std::string(4, '\0')), header, kHeaderText,
       kBinaryPastEndOfRecord},
      {"the next pair missing after the last", hdr + record(grid_of_cells()), [&](BinaryRecordReader& r) {
         // Both records are whole, so this must succeed; the fault belongs to the next header's
         // begin_record, exactly at the end of the file.
         header_then_grid(r);
         read_budget_header(r);
       }, kHeaderBegin, kBinaryEndOfFile},
      {"array record missing", hdr, header_then_grid, kArrayBegin, kBinaryEndOfFile},
      {"skipped frames of a continued record missing", frame(std::string(40, '\0'), true),
       [](BinaryRecordReader& r) {
         // Reads 4 of the 40 bytes. The frame says that another follows, so end_record looks for
         // it, finds the file at its end and reports that under its own statement number.
         r.begin_record(kHeaderBegin);
         r.read_int32();
         r.channel().set_statement(kStmtSkip);
         r.end_record();
       }, kStmtSkip, kBinaryEndOfFile},
      {"array record one byte short", hdr + record(std::string(kGridBytes - 1, '\0')),
       header_then_grid, kArrayRead, kBinaryPastEndOfRecord},
      {"header read as an array", hdr + record(grid_of_cells()), grid, kArrayRead, kBinaryPastEndOfRecord},
  };
  for (const auto& c : cases) {
    // Each case gets a new file and reader, so a fault in one leaves nothing behind for the next.
    BinaryFile f(c.file);
    Fault fault = fault_of([&] { c.action(f.reader()); });
    EXPECT_EQ(fault.cause, c.cause) << c.what;
    EXPECT_EQ(fault.statement, c.statement) << c.what;
    EXPECT_EQ(fault.unit, kUnit) << c.what;
    EXPECT_EQ(fault.file, "case.cbb") << c.what;
  }
}

TEST(BinaryRecord, LastRecordWithoutItsTrailingLengthIsReadWithoutComplaint) {
  std::string file = record(budget_header(2, 5, "   CONSTANT HEAD"));
  // The file stops at the last data byte. end_record has to accept this, as read_grid_record must
  // return without a fault.
  file += int32_image(kGridBytes) + grid_of_cells();  // no trailing length
  BinaryFile f(file);
  BudgetHeader h = read_budget_header(f.reader());
  EXPECT_EQ(h.kper, 5);
  Grid<double> g("ch");
  read_grid_record(f.reader(), g);
  EXPECT_TRUE(holds_cells(g));
  constexpr int kStmtNext = 9;
  // After that record the reader stands at the end of the file, so the next begin reports an end
  // of file and not a corrupt one.
  Fault fault = fault_of([&] { f.reader().begin_record(kStmtNext); });
  EXPECT_EQ(fault.cause, kBinaryEndOfFile);
  EXPECT_EQ(fault.statement, kStmtNext);
}

TEST(BinaryRecord, LeadingLengthOfMinus2To31IsAFrameOf2To31Bytes) {
  // A sparse file: a frame of 2^31 data bytes (a hole of zeros) that continues
  // into a frame of 8 bytes, then a marker record. Passing over the record must
  // land exactly on the marker.
  const std::uint64_t big = std::uint64_t{1} << 31;
  TempDir dir;
  std::string path = (dir / "big.cbb").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // The negative sign marks a frame that continues. This value has no positive counterpart in 32
  // bits, where the largest is 2147483647, so its size can only be had in a wider type.
  std::string head = int32_image(std::numeric_limits<std::int32_t>::min());
  // The big frame's trailing length is written as 0, and the record must still be passed over. The
  // last frame and the marker follow it.
  std::string tail = int32_image(0) + frame(double_image(2.5)) + record(int32_image(31));
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), 4);
  // Starts at byte 2147483652, after the 4-byte length and the data, an offset that needs more
  // than 32 signed bits. The gap is never written and takes next to no disk space.
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(4 + big)),
            static_cast<ssize_t>(tail.size()));
  ::lseek(fd, 0, SEEK_SET);
  Channel channel(kUnit, fd, "big.cbb", Access::ReadWrite, RecordKind::Binary, false, true);
  BinaryRecordReader r(channel);
  r.begin_record(1);
  // The first 8 bytes come from the hole. end_record then has 2147483640 bytes of this frame and
  // the whole second frame to pass over.
  EXPECT_EQ(r.read_double(), 0.0);
  r.end_record();
  EXPECT_EQ(read_marker(r), 31);
}

// Open through the frame: a missing file is created empty, and the first begin
// reports End of file with the channel part.
TEST(OpenBinary, MissingFileIsCreatedEmptyAndItsFirstRecordIsEndOfFile) {
  constexpr int kStmtOpen = 40;
  constexpr int kStmtBegin = 41;
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  std::string out_path = (dir / "out").string(), err_path = (dir / "err").string();
  // The program's console and error output go to two files, so that the error text can be compared
  // afterwards.
  int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::filesystem::path old = std::filesystem::current_path();
  // The binary file is opened by a relative name and is to be created here. The working directory
  // belongs to the whole process, so the old one is kept and put back before the checks.
  std::filesystem::current_path(dir.path());
  const char* argv[] = {"Pelmark", "p.par"};
  int status;
  {
    // The inner block destroys the frame before its two descriptors are closed and the error file
    // is read.
    ProgramFrame frame("Pelmark", results::kStartupProfile, out, err);
    status = run_program(frame, 2, argv, [](ProgramFrame& f) {
      // The name has trailing blanks, but both the message and the file on disk are expected
      // without them.
      BinaryRecordReader r = open_binary(f, kStmtOpen, 11, "run7.wbd   ");
      EXPECT_EQ(f.channel(11).kind(), RecordKind::Binary);
      r.begin_record(kStmtBegin);
    });
  }
  std::filesystem::current_path(old);
  ::close(out);
  ::close(err);
  // The fault does not leave run_program as an exception; it comes back as status 2, with its text
  // in the error output.
  EXPECT_EQ(status, 2);
  EXPECT_EQ(read_file(err_path), "At line " + std::to_string(kStmtBegin) +
                                     " of file Pelmark (unit = 11, file = 'run7.wbd')\nError: End of file\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "run7.wbd"));
  EXPECT_EQ(std::filesystem::file_size(dir / "run7.wbd"), 0u);
}

}  // namespace
