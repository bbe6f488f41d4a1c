#include "common/whole_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/record_format.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

constexpr int kStmt = 523;
// A channel's first read takes this much of its file; the next read joins there.
constexpr std::size_t kFirstBlock = 256 * 1024;

std::unique_ptr<Channel> open_input(const std::filesystem::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY);
  return std::make_unique<Channel>(1, fd, p.filename().string(), Access::ReadOnly, RecordKind::Text,
                                   false, true);
}

// One read by each reader: the line padded to n as a text variable holds it, or
// nothing when the read faulted with "End of file".
std::optional<std::string> by_read_line(Channel& ch, std::vector<char>& spill) {
  try {
    std::string_view v = read_line(ch, kStmt, spill);
    EXPECT_LE(v.size(), spill.size());
    std::string s(v);
    s.resize(spill.size(), ' ');
    return s;
  } catch (const Fault& f) {
    EXPECT_EQ(f.cause, "End of file");
    EXPECT_EQ(f.statement, kStmt);
    EXPECT_EQ(f.unit, 1);
    return std::nullopt;
  }
}

std::optional<std::string> by_record_format(Channel& ch, std::size_t n) {
  static const RecordFormat whole_line("(a)");
  std::vector<char> var(n, '?');
  try {
    read_formatted(ch, kStmt, whole_line, std::span<char>(var));
    return std::string(var.begin(), var.end());
  } catch (const Fault& f) {
    EXPECT_EQ(f.cause, "End of file");
    return std::nullopt;
  }
}

// Reads `path` to its end with both readers side by side, each read followed by
// a step back and a second read of the same line, and compares every record and
// every read position.
void expect_same_reads(const std::filesystem::path& path, std::size_t n, const std::string& what) {
  auto a = open_input(path);
  auto b = open_input(path);
  std::vector<char> spill(n);
  // A step back goes to the line after the last LF before the read position, so
  // after a record ended by a lone CR it can return to an earlier record: each
  // position is stepped back from once, so that the reads go on to the end.
  std::uint64_t stepped_back_from = 0;
  for (int record = 1;; ++record) {
    SCOPED_TRACE(what + ", record " + std::to_string(record));
    for (int pass = 0; pass < 2; ++pass) {
      const auto x = by_read_line(*a, spill);
      const auto y = by_record_format(*b, n);
      ASSERT_EQ(x, y);
      ASSERT_EQ(a->input().offset(), b->input().offset());
      if (!x) return;
      if (pass == 1 || a->input().offset() <= stepped_back_from) break;
      stepped_back_from = a->input().offset();
      ASSERT_EQ(a->input().step_back(), 0);
      ASSERT_EQ(b->input().step_back(), 0);
      ASSERT_EQ(a->input().offset(), b->input().offset());
    }
  }
}

std::string letters(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

// Lines for a read of n characters: every record end, lines around n characters,
// lone carriage returns inside and beyond the field, and the end of the file.
std::vector<std::string> line_cases(std::size_t n) {
  const std::string full = letters(n);
  return {
      "abc\n",
      "\n",
      "abc\r\n",
      "ab\rcd\n",  // a lone CR ends the record; "cd" is the next one
      "\r\n",
      "\rxy\n",
      "ab\r\r\n",  // "ab", then an empty record
      full + "\n",
      full + "\r\n",
      full + "\rzz\n",  // a CR after the field is passed over with the rest
      letters(n + 2) + "\r" + letters(2) + "\n",
      letters(n - 1) + "\r\n",
      letters(n - 1) + "\r",
      "a\tb,c/d;'e\" f  \n",  // every character is data
      "   \n",
      letters(3 * n + 1000) + "\n",
      "abc",             // the last line, without a line feed
      "abc\r",           // the last line ended by a lone CR
      letters(n + 20),   // a longer last line without a line feed
      "",                // the file ends right at the boundary
  };
}

// Runs a read; false when it faulted with "End of file".
bool try_read(const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const Fault& f) {
    EXPECT_EQ(f.cause, "End of file");
    return false;
  }
}

// One line that fills exactly `size` characters with its LF: what lies before
// the boundary costs one read.
std::string filler(std::size_t size) { return size == 0 ? "" : std::string(size - 1, 'F') + "\n"; }

TEST(WholeLine, ReadsAsTheWholeLineRecordFormatRead) {
  TempDir dir;
  const auto path = dir / "lines.txt";
  for (std::size_t n : {1u, 8u, 256u}) {
    std::string all;
    for (const std::string& line : line_cases(n)) all += line;
    write_file(path, all + "tail\n" + all);
    expect_same_reads(path, n, "all cases in one file, n " + std::to_string(n));
  }
}

// The read into a text variable gives the record format's variable, blank-filled,
// also where the first characters of a long line were kept aside in the variable
// itself (a line that runs past the buffered input).
TEST(WholeLine, IntoATextVariableAsTheRecordFormatRead) {
  TempDir dir;
  const auto path = dir / "lines.txt";
  std::string all;
  for (const std::string& line : line_cases(8)) all += line;
  for (const std::string& before : {std::string(), filler(kFirstBlock - 3)}) {
    write_file(path, before + all + letters(kFirstBlock) + "\n" + all);
    auto a = open_input(path);
    auto b = open_input(path);
    static const RecordFormat whole_line("(a)");
    for (int record = 1;; ++record) {
      SCOPED_TRACE("record " + std::to_string(record));
      Text<8> x("????????"), y("????????");
      const bool x_read = try_read([&] { common::read_line(*a, kStmt, x); });
      const bool y_read = try_read([&] { read_formatted(*b, kStmt, whole_line, y); });
      ASSERT_EQ(x_read, y_read);
      if (!x_read) break;
      ASSERT_EQ(x.view(), y.view());
      ASSERT_EQ(a->input().offset(), b->input().offset());
    }
  }
}

TEST(WholeLine, ReadsAsTheWholeLineRecordFormatReadAcrossTheBufferBoundary) {
  TempDir dir;
  const auto path = dir / "lines.txt";
  for (std::size_t n : {8u, 256u}) {
    for (const std::string& line : line_cases(n)) {
      // j characters of the line lie before the boundary: every place near its
      // start, near n, near its end and near its CR.
      std::set<std::size_t> places;
      const std::size_t len = line.size();
      for (std::size_t j = 0; j <= 3; ++j) places.insert(j);
      for (std::size_t j = n > 2 ? n - 2 : 0; j <= n + 2; ++j) places.insert(j);
      for (std::size_t j = len > 2 ? len - 2 : 0; j <= len; ++j) places.insert(j);
      for (std::size_t j = 0; j < len; ++j)
        if (line[j] == '\r') places.insert({j, j + 1, j + 2});
      for (std::size_t j : places) {
        if (j > len) continue;
        const std::string before = filler(kFirstBlock - j);
        const std::string what = "n " + std::to_string(n) + ", " + std::to_string(j) +
                                 " characters before the boundary, line of " + std::to_string(len);
        // A new file each time: cutting a file that was just written costs its writeback.
        std::filesystem::remove(path);
        write_file(path, before + line + "next\r\nlast\n");
        expect_same_reads(path, n, what);
        if (!line.empty() && line.back() != '\n') {
          std::filesystem::remove(path);
          write_file(path, before + line);  // the file ends with the line
          expect_same_reads(path, n, what + ", at the end of the file");
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(WholeLine, RecordsAndLineEnds) {
  TempDir dir;
  struct Case {
    std::string content;
    std::size_t n;
    std::vector<std::string> records;  // each as the view gives it
  };
  const Case cases[] = {
      {"abc\n\nx y  \r\nlast", 8, {"abc", "", "x y  ", "last"}},
      {"ab\rcd\n\r\n", 8, {"ab", "cd", ""}},
      {"abcdefghij\rk\nnext\n", 4, {"abcd", "next"}},
      {"ab\rcdefghij\n", 4, {"ab", "cdef"}},
      {"abc\r", 8, {"abc"}},
  };
  for (const Case& c : cases) {
    write_file(dir / "in.txt", c.content);
    auto ch = open_input(dir / "in.txt");
    std::vector<char> spill(c.n);
    for (const std::string& r : c.records) EXPECT_EQ(read_line(*ch, kStmt, spill), r) << c.content;
    try {
      read_line(*ch, kStmt, spill);
      ADD_FAILURE() << "no end of file after " << c.content;
    } catch (const Fault& f) {
      EXPECT_EQ(f.cause, "End of file");
      EXPECT_EQ(f.file, "in.txt");
    }
  }
}

// Each channel keeps what it knows of its own file: reads that go from one
// channel to another and back find each one's lines.
TEST(WholeLine, ReadsTakingTurnsOnTwoChannels) {
  TempDir dir;
  write_file(dir / "lf.txt", "one\ntwo\nthree\n");
  write_file(dir / "cr.txt", "a\rb\nc\rd\n");
  auto lf = open_input(dir / "lf.txt");
  auto cr = open_input(dir / "cr.txt");
  std::vector<char> spill(8);
  EXPECT_EQ(read_line(*lf, kStmt, spill), "one");
  EXPECT_EQ(read_line(*cr, kStmt, spill), "a");
  EXPECT_EQ(read_line(*lf, kStmt, spill), "two");
  EXPECT_EQ(read_line(*cr, kStmt, spill), "b");
  EXPECT_EQ(read_line(*cr, kStmt, spill), "c");
  EXPECT_EQ(read_line(*lf, kStmt, spill), "three");
  EXPECT_EQ(read_line(*cr, kStmt, spill), "d");
}

}  // namespace
