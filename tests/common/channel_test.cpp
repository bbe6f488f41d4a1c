#include "common/channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

constexpr int kStmt = 55;

class ChannelFiles : public ::testing::Test {
 protected:
  std::unique_ptr<Channel> input(std::string_view content) {
    write_file(dir_ / "in.txt", content);
    int fd = ::open((dir_ / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    return std::make_unique<Channel>(1, fd, "in.txt", Access::ReadOnly, RecordKind::Text, false, true);
  }
  // An output channel on a file that holds `old`, marked as a default open marks it.
  std::unique_ptr<Channel> output(std::string_view old) {
    write_file(dir_ / "out.txt", old);
    int fd = ::open((dir_ / "out.txt").c_str(), O_RDWR | O_CLOEXEC);
    return std::make_unique<Channel>(22, fd, "out.txt", Access::ReadWrite, RecordKind::Text,
                                     !old.empty(), true);
  }
  std::string out_file() { return read_file(dir_ / "out.txt"); }

  TempDir dir_;
};

std::string read_line(Channel& ch) {
  static const RecordFormat whole("(a)");
  Text<40> t;
  read_formatted(ch, kStmt, whole, t);
  return std::string(t.trimmed());
}

// After a read the position is at the start of the line after the last line used;
// a step back returns to the start of that last line, whatever the line ends.
TEST_F(ChannelFiles, StepBackReturnsToTheLastLineRead) {
  struct Case {
    const char* what;
    std::string content;
    int lines_read;  // whole-line reads before the step back
    int step_backs;
    std::string again;  // the line that the next read takes
  } cases[] = {
      {"start of the file", "abc\n", 0, 1, "abc"},
      {"LF lines", "one\ntwo\nthree\n", 2, 1, "two"},
      {"CR LF lines", "one\r\ntwo\r\nthree\r\n", 2, 1, "two"},
      {"last line without a line feed", "a\nbc", 2, 1, "bc"},
      {"last line of one character without a line feed", "a\nb", 2, 1, "b"},
      {"first line", "one\ntwo\n", 1, 1, "one"},
      {"an empty line", "a\n\nb\n", 2, 1, ""},
      {"an empty first line", "\nb\n", 1, 1, ""},
      {"twice in a row", "x\r\ny\r\nz\r\n", 2, 2, "x"},
      {"more often than there are lines", "x\ny\n", 2, 5, "x"},
      {"a line ended by a lone carriage return", "p\nab\rcd\n", 2, 1, "ab"},
  };
  for (const Case& c : cases) {
    auto ch = input(c.content);
    for (int i = 0; i < c.lines_read; ++i) read_line(*ch);
    for (int i = 0; i < c.step_backs; ++i) ASSERT_EQ(ch->input().step_back(), 0) << c.what;
    EXPECT_EQ(read_line(*ch), c.again) << c.what;
  }
}

// A free-format read that took its values from several lines steps back to the
// last of them only.
TEST_F(ChannelFiles, StepBackAfterAReadOverSeveralLines) {
  auto ch = input("1\n\n 2 3\nnext\n");
  std::int32_t a = 0, b = 0;
  read_free_format(*ch, kStmt, a, b);
  ASSERT_EQ(ch->input().step_back(), 0);
  EXPECT_EQ(read_line(*ch), " 2 3");
  EXPECT_EQ(read_line(*ch), "next");
}

// Lines longer than what the channel keeps at hand, before and after the one read
// again, and short lines across many buffer blocks.
TEST_F(ChannelFiles, StepBackOverLongLinesAndBlockBoundaries) {
  const std::string long_line(300000, 'L');
  auto ch = input("first\n" + long_line + "\nlast\n");
  std::vector<char> big(long_line.size());
  static const RecordFormat whole("(a)");
  read_line(*ch);
  read_formatted(*ch, kStmt, whole, std::span<char>(big));
  ASSERT_EQ(ch->input().step_back(), 0);
  EXPECT_EQ(ch->input().offset(), 6u);
  read_formatted(*ch, kStmt, whole, std::span<char>(big));
  EXPECT_EQ(std::string(big.data(), big.size()), long_line);
  EXPECT_EQ(read_line(*ch), "last");
  ASSERT_EQ(ch->input().step_back(), 0);
  EXPECT_EQ(read_line(*ch), "last");

  std::string many;
  for (int i = 0; i < 60000; ++i) many += "line" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  ch = input(many);
  for (int i = 0; i < 60000; ++i) {
    const std::string want = "line" + std::to_string(i);
    ASSERT_EQ(read_line(*ch), want);
    ASSERT_EQ(ch->input().step_back(), 0);
    ASSERT_EQ(read_line(*ch), want) << "after the step back";
  }
}

// An input that cannot be positioned: a step back that needs the file fails with
// the system's error number, and the faulting form reports the system's text.
TEST(ChannelPipe, StepBackThatCannotPositionTheInputFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string content = "x\n" + std::string(200000, 'y') + "\nz\n";
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < content.size()) {
      ssize_t got = ::write(fds[1], content.data() + done, content.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    ::close(fds[1]);
  });
  Channel ch(16, fds[0], "pipe.sbd", Access::ReadOnly, RecordKind::Text, false, true);
  static const RecordFormat whole("(a)");
  std::vector<char> big(200000);
  read_line(ch);
  ASSERT_EQ(ch.input().step_back(), 0);  // the line is still at hand
  EXPECT_EQ(read_line(ch), "x");
  read_formatted(ch, kStmt, whole, std::span<char>(big));
  const int e = ch.input().step_back();
  EXPECT_EQ(e, ESPIPE);
  try {
    ch.step_back_or_fault(kStmt);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.statement, kStmt);
    EXPECT_EQ(f.unit, 16);
    EXPECT_EQ(f.file, "pipe.sbd");
    EXPECT_EQ(f.cause, std::strerror(ESPIPE));
  }
  EXPECT_EQ(read_line(ch), "z");  // a failed step back leaves the position
  writer.join();
}

// A line that the input delivered in two parts, the buffer refilled between them,
// can be read again from an input that cannot be positioned.
TEST(ChannelPipe, StepBackToALineSplitByARefill) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "first\nsec", 9), 9);
  std::atomic<bool> first_read{false};
  std::jthread writer([&] {
    while (!first_read) std::this_thread::yield();
    EXPECT_EQ(::write(fds[1], "ond\nthird\n", 10), 10);
    ::close(fds[1]);
  });
  Channel ch(1, fds[0], "model.sfr", Access::ReadOnly, RecordKind::Text, false, true);
  EXPECT_EQ(read_line(ch), "first");
  first_read = true;
  EXPECT_EQ(read_line(ch), "second");
  EXPECT_EQ(ch.input().step_back(), 0);
  EXPECT_EQ(read_line(ch), "second");
  EXPECT_EQ(read_line(ch), "third");
}

// A write that fails leaves the records before it whole in the file, and none of
// the failed bytes is ever sent again, however often the channel is flushed.
TEST_F(ChannelFiles, FailedWriteKeepsWholeRecordsAndNeverSendsAgain) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto ch = output("");
  ch->output().put("one");
  ch->output().end_record(kStmt);
  ch->output().put("two-two");
  ch->output().end_record(kStmt);
  ch->output().put("three");
  ch->output().end_record(kStmt);
  rlimit small = old;
  small.rlim_cur = 8;  // "one\r\n" and 3 bytes of the next record fit
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string cause;
  try {
    ch->output().flush(kStmt);
  } catch (const Fault& f) {
    cause = f.cause;
    EXPECT_EQ(f.unit, 22);
  }
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(cause, std::strerror(EFBIG));
  EXPECT_EQ(out_file(), "one\r\n");
  ch->output().flush_quietly();
  EXPECT_EQ(out_file(), "one\r\n");
  // The file could take more now, but the channel stays failed.
  ch->output().put("four");
  ch->output().end_record(kStmt);
  EXPECT_THROW(ch->output().flush(kStmt), Fault);
  ch->output().flush_quietly();
  EXPECT_EQ(out_file(), "one\r\n");
  EXPECT_EQ(ch->output().record_size(), 0u);
}

// A console that nobody reads: its first record faults, and it holds nothing
// afterwards, so the records of a long run cannot pile up in it.
TEST(ChannelPipe, ConsoleWriteThatFailsHoldsNothing) {
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  Channel console(kNoUnit, fds[1], "", Access::WriteOnly, RecordKind::Text, false, true);
  console.output().set_flush_each_record(true);
  for (int i = 0; i < 3; ++i) {
    try {
      write_free_format(console, kStmt, std::string(1000, 'c'));
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.unit, kNoUnit);
      EXPECT_EQ(f.cause, std::strerror(EPIPE));
    }
    EXPECT_EQ(console.output().record_size(), 0u);
  }
}

// Only completed records reach the file, each ended by CR LF.
TEST_F(ChannelFiles, OnlyCompletedRecordsReachTheFile) {
  auto ch = output("");
  ch->output().put("one");
  ch->output().end_record(kStmt);
  ch->output().put("half");
  ch->output().flush(kStmt);
  EXPECT_EQ(out_file(), "one\r\n");
  ch->output().drop_record();
  ch->output().put("two");
  ch->output().end_record(kStmt);
  ch->output().flush(kStmt);
  EXPECT_EQ(out_file(), "one\r\ntwo\r\n");
}

// An existing file is cut at the first record the run writes, once: records
// written after the first flush are appended, not cut again.
TEST_F(ChannelFiles, ExistingOutputIsCutOnceAtTheFirstRecord) {
  auto ch = output(std::string(1 << 20, 'o') + "\n");
  EXPECT_TRUE(ch->output().cut_pending());
  ch->output().flush(kStmt);  // nothing written yet: the old content stays
  EXPECT_EQ(out_file().size(), (1u << 20) + 1);

  std::string expected;
  const std::string record(1000, 'r');
  for (int i = 0; i < 600; ++i) {  // past the size at which completed records are flushed
    write_free_format(*ch, kStmt, record);
    expected += " " + record + "\r\n";
  }
  EXPECT_FALSE(ch->output().cut_pending());
  ch->output().flush(kStmt);
  EXPECT_EQ(out_file(), expected);
  write_free_format(*ch, kStmt, "end");
  ch->output().flush(kStmt);
  EXPECT_EQ(out_file(), expected + crlf(" end\n"));
}

}  // namespace
