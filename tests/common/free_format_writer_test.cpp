#include "common/free_format_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string list_double(double x) {
  std::string out(25, '?');
  edit_list_double(out.data(), x);
  return out;
}

// The 25 characters of a double: fixed form from 0.1 up to below 1e17, scientific
// form outside, 17 significant digits either way.
TEST(FreeFormatWrite, DoublesTake25Characters) {
  struct Case {
    double value;
    const char* field;
  } cases[] = {
      {1.0, "  1.0000000000000000     "},
      {0.1, " 0.10000000000000001     "},
      {-2.0 / 3.0, "-0.66666666666666663     "},
      {-1234.5678, " -1234.5678000000000     "},
      {1957.0, "  1957.0000000000000     "},
      {99999999999999984.0, "  99999999999999984.     "},
      {1.0e17, "  1.0000000000000000E+017"},
      {0.05, "  5.0000000000000003E-002"},
      {3.0e-5, "  3.0000000000000001E-005"},
      {-7.25e20, " -7.2500000000000000E+020"},
      {0.0, "  0.0000000000000000     "},
      {-0.0, " -0.0000000000000000     "},
      {kInf, "                 Infinity"},
      {-kInf, "                -Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "                      NaN"},
      // The double below 0.1 is the first to take the scientific form.
      {std::nextafter(0.1, 0.0), "  9.9999999999999992E-002"},
      // Each count of integer digits, 1 to 17.
      {9.5, "  9.5000000000000000     "},
      {10.0, "  10.000000000000000     "},
      {1.0e16, "  10000000000000000.     "},
      {-1.0e16, " -10000000000000000.     "},
      // An exact half of the last kept digit goes to the even digit.
      {0.5, " 0.50000000000000000     "},
      {562949953421312.125, "  562949953421312.12     "},
      {562949953421312.375, "  562949953421312.38     "},
      // Three-digit exponents, the extremes of the doubles.
      {1.0e100, "  1.0000000000000000E+100"},
      {-1.0e-100, " -1.0000000000000000E-100"},
      {std::numeric_limits<double>::max(), "  1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), "  4.9406564584124654E-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_double(c.value), c.field) << c.value;
}

class FreeFormatRecords : public ::testing::Test {
 protected:
  Channel& output(Access access = Access::ReadWrite) {
    write_file(dir_ / "out.txt", "");
    int fd = ::open((dir_ / "out.txt").c_str(), O_RDWR | O_CLOEXEC);
    out_ = std::make_unique<Channel>(22, fd, "out.txt", access, RecordKind::Text, false, true);
    return *out_;
  }
  std::string written() {
    out_->output().flush(0);
    return read_file(dir_ / "out.txt");
  }

  TempDir dir_;
  std::unique_ptr<Channel> out_;
};

// A blank first; one blank between values, none between two texts; integers in 11
// columns; each write one record ending in CR LF, never wrapped.
TEST_F(FreeFormatRecords, WholeRecords) {
  Channel& ch = output();
  write_free_format(ch, 1, "mxwell = ", std::int32_t{1234});
  write_free_format(ch, 2, "Scenario ", std::int32_t{3}, ": base");
  write_free_format(ch, 3, std::int32_t{13}, std::int32_t{1940}, 1234.5);
  write_free_format(ch, 4, std::int32_t{-5});
  write_free_format(ch, 5, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
  write_free_format(ch, 6, "Open ", "", "name");
  write_free_format(ch, 7, 1.0, "x", 2.0);
  write_free_format(ch, 8, std::string_view());
  EXPECT_EQ(written(), crlf(" mxwell =         1234\n"
                            " Scenario            3 : base\n"
                            "          13        1940   1234.5000000000000     \n"
                            "          -5\n"
                            " -2147483648  2147483647\n"
                            " Open name\n"
                            "   1.0000000000000000      x   2.0000000000000000     \n"
                            " \n"));
}

TEST_F(FreeFormatRecords, TextsAreWrittenWholeWithTheirTrailingBlanks) {
  Channel& ch = output();
  Text<80> buffer("   12  remark");
  write_free_format(ch, 1, buffer);
  const std::string long_text(5000, 'q');
  write_free_format(ch, 2, long_text, std::int32_t{7});
  const std::string text = written();
  EXPECT_EQ(text.substr(0, 83), " " + std::string(buffer.view()) + "\r\n");
  EXPECT_EQ(text.substr(83), " " + long_text + "           7\r\n");
}

// A single-precision value is written as the double it widens to; an array gives
// each of its elements as one value, an empty one none.
TEST_F(FreeFormatRecords, SinglePrecisionValuesAndArrays) {
  Channel& ch = output();
  write_free_format(ch, 1, 0.1f, "|");
  const std::int32_t ints[] = {3, -4};
  const double reals[] = {0.5};
  write_free_format(ch, 2, std::span<const std::int32_t>(ints), std::span<const double>(reals),
                    std::span<const float>());
  EXPECT_EQ(written(), crlf("  0.10000000149011612      |\n"
                            "           3          -4  0.50000000000000000     \n"));
}

// A channel that may only be read: the write faults and nothing of it stays.
TEST_F(FreeFormatRecords, WriteToAReadOnlyChannelFaultsAndLeavesNothing) {
  constexpr int kStmtWrite = 41;
  Channel& ch = output(Access::ReadOnly);
  try {
    write_free_format(ch, kStmtWrite, "new", std::int32_t{1});
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.statement, kStmtWrite);
    EXPECT_EQ(f.unit, 22);
    EXPECT_EQ(f.file, "out.txt");
    EXPECT_EQ(f.cause, "Cannot write to file opened for READ");
  }
  EXPECT_EQ(ch.output().record_size(), 0u);
  EXPECT_EQ(written(), "");
}

}  // namespace
