#include "common/channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/binary_record_reader.h"
#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "common/whole_line.h"
#include "tests/common/pipe_like_files.h"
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

// ---- What a channel does with what its system calls give, through a file
// access that stands between the channel and its file.

namespace {

// The system's calls on the real file, with chosen ones answered otherwise.
class ScriptedFiles : public FileAccess {
 public:
  int busy_reads = 0;   // reads answered EAGAIN before one goes through
  int busy_writes = 0;
  int read_error = 0;   // every read fails with this error number
  std::size_t write_budget = SIZE_MAX;  // bytes the file takes; beyond, writes fail with EFBIG
  int truncate_error = 0;
  int input_waits = 0;
  int output_waits = 0;
  int write_calls = 0;
  std::size_t written = 0;

  FileResult read(int fd, void* dst, std::size_t n) override {
    if (read_error != 0) return {0, read_error};
    if (busy_reads > 0) return --busy_reads, FileResult{0, EAGAIN};
    return FileAccess::read(fd, dst, n);
  }
  FileResult write(int fd, const void* src, std::size_t n) override {
    ++write_calls;
    if (busy_writes > 0) return --busy_writes, FileResult{0, EAGAIN};
    if (written >= write_budget) return {0, EFBIG};
    const FileResult r = FileAccess::write(fd, src, std::min(n, write_budget - written));
    written += r.value;
    return r;
  }
  int truncate(int fd, std::uint64_t size) override {
    return truncate_error != 0 ? truncate_error : FileAccess::truncate(fd, size);
  }
  void wait_until_ready(int, bool for_output) override { ++(for_output ? output_waits : input_waits); }
};

class ChannelAccess : public ::testing::Test {
 protected:
  std::unique_ptr<Channel> input(std::string_view content) {
    write_file(dir_ / "in.txt", content);
    const int fd = ::open((dir_ / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    return std::make_unique<Channel>(7, fd, "in.txt", Access::ReadOnly, RecordKind::Text, false, true, files_);
  }
  std::unique_ptr<Channel> output(std::string_view old = "") {
    write_file(dir_ / "out.txt", old);
    const int fd = ::open((dir_ / "out.txt").c_str(), O_RDWR | O_CLOEXEC);
    return std::make_unique<Channel>(8, fd, "out.txt", Access::ReadWrite, RecordKind::Text, !old.empty(), true,
                                     files_);
  }
  std::string out_file() { return read_file(dir_ / "out.txt"); }

  TempDir dir_;
  ScriptedFiles files_;
};

// A descriptor that is not ready is waited for, as often as it answers so, and
// nothing is lost or sent twice.
TEST_F(ChannelAccess, WaitsWhileTheDescriptorIsNotReady) {
  files_.busy_reads = 2;
  auto in = input("one\ntwo\n");
  EXPECT_EQ(read_line(*in), "one");
  EXPECT_EQ(read_line(*in), "two");
  EXPECT_EQ(files_.input_waits, 2);

  files_.busy_writes = 3;
  auto out = output();
  write_free_format(*out, kStmt, "first");
  write_free_format(*out, kStmt, "second");
  out->output().flush(kStmt);
  EXPECT_EQ(files_.output_waits, 3);
  EXPECT_EQ(out_file(), crlf(" first\n second\n"));
}

// A read that the system refuses faults with the statement of the record call
// that needed it, whatever reader was under way.
TEST_F(ChannelAccess, ReadFailureCarriesTheStatementOfTheRecordCall) {
  struct Case {
    const char* what;
    int statement;
    std::function<void(Channel&, int)> read;
  } cases[] = {
      {"free-format", 31, [](Channel& c, int st) { std::int32_t v; read_free_format(c, st, v); }},
      {"whole line", 32, [](Channel& c, int st) { Text<8> t; common::read_line(c, st, t); }},
      {"formatted", 33,
       [](Channel& c, int st) { Text<8> t; read_formatted(c, st, fixed_format<"(a3,2x,a3)">, t); }},
      {"binary", 34, [](Channel& c, int st) { BinaryRecordReader(c).begin_record(st); }},
  };
  for (const Case& c : cases) {
    auto in = input("1 2 3\n");
    files_.read_error = EIO;
    try {
      c.read(*in, c.statement);
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.statement, c.statement) << c.what;
      EXPECT_EQ(f.unit, 7) << c.what;
      EXPECT_EQ(f.file, "in.txt") << c.what;
      EXPECT_EQ(f.cause, std::strerror(EIO)) << c.what;
    }
    files_.read_error = 0;
  }
}

// Whatever the file takes before a write fails, it is cut back to its last whole
// record, the fault names the statement of the call that flushed, and no later
// flush hands the file anything again.
TEST_F(ChannelAccess, WriteFailureLeavesWholeRecordsAndSendsNothingAgain) {
  constexpr int kStmtFlush = 61;
  struct Case {
    std::size_t budget;
    std::string file;
  } cases[] = {
      {0, ""},
      {3, ""},                         // inside the first record
      {5, "one\r\n"},                  // exactly the first record
      {8, "one\r\n"},                  // inside the second
      {14, "one\r\ntwo-two\r\n"},      // exactly two records
      {18, "one\r\ntwo-two\r\n"},      // inside the third
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    files_ = ScriptedFiles{};
    files_.write_budget = c.budget;
    auto ch = output();
    for (const char* r : {"one", "two-two", "three"}) {
      ch->output().put(r);
      ch->output().end_record(kStmt);
    }
    try {
      ch->output().flush(kStmtFlush);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.statement, kStmtFlush);
      EXPECT_EQ(f.unit, 8);
      EXPECT_EQ(f.cause, std::strerror(EFBIG));
    }
    EXPECT_EQ(out_file(), c.file);
    const int calls = files_.write_calls;
    files_.write_budget = SIZE_MAX;
    ch->output().put("four");
    ch->output().end_record(kStmt);
    EXPECT_THROW(ch->output().flush(kStmtFlush), Fault);
    ch->output().flush_quietly();
    EXPECT_EQ(files_.write_calls, calls);
    EXPECT_EQ(out_file(), c.file);
  }
}

// The first record of a run on a file with old content cuts the file; a cut that
// the system refuses faults at that record, which reaches nothing.
TEST_F(ChannelAccess, FailedCutOfTheOldContentFaultsAtTheFirstRecord) {
  files_.truncate_error = EACCES;
  auto ch = output("old content\n");
  try {
    write_free_format(*ch, kStmt, "new");
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.statement, kStmt);
    EXPECT_EQ(f.cause, std::strerror(EACCES));
  }
  EXPECT_EQ(ch->output().record_size(), 0u);
  ch->output().flush(kStmt);
  EXPECT_EQ(out_file(), "old content\n");
}

// The step back's contract: every reader leaves the position at the start of the
// line after the last one it used, and every refill keeps that line, so a step
// back on an input that cannot be positioned goes back to it while it is at hand,
// however the input's blocks cut the lines. A line longer than the channel keeps
// is no longer at hand: the step back fails and leaves the position.
TEST_F(ChannelFiles, StepBackOnAPipeAfterEveryReader) {
  struct Reader {
    const char* what;
    std::function<std::string(Channel&)> read;
  } readers[] = {
      {"free-format", [](Channel& c) { Text<12> t; read_free_format(c, kStmt, t); return std::string(t.trimmed()); }},
      {"whole line", [](Channel& c) { return read_line(c); }},
      {"formatted", [](Channel& c) { Text<12> t; read_formatted(c, kStmt, fixed_format<"(a12)">, t);
                                     return std::string(t.trimmed()); }},
  };
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line" + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  for (std::size_t chunk : {1u, 2u, 7u, 4096u}) {
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.what) + ", reads of " + std::to_string(chunk));
      testing_support::PipeLikeFiles pipe(ESPIPE, chunk);
      auto ch = input(content);
      ch->set_file_access(pipe);
      for (int i = 0; i < 40; ++i) {
        const std::string want = "line" + std::to_string(i);
        ASSERT_EQ(r.read(*ch), want);
        ASSERT_EQ(ch->input().step_back(), 0);
        ASSERT_EQ(r.read(*ch), want) << "after the step back";
      }
    }
  }
  testing_support::PipeLikeFiles pipe(ESPIPE, 4096);
  auto ch = input("short\n5" + std::string(InputBuffer::kKeepLimit + 10000, ' ') + "\nnext\n");
  ch->set_file_access(pipe);
  EXPECT_EQ(read_line(*ch), "short");
  std::int32_t five = 0;
  read_free_format(*ch, kStmt, five);
  EXPECT_EQ(five, 5);
  const std::uint64_t at = ch->input().offset();
  EXPECT_EQ(ch->input().step_back(), ESPIPE);
  EXPECT_EQ(ch->input().offset(), at);
  EXPECT_EQ(read_line(*ch), "next");
}

}  // namespace
