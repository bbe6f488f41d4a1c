// The five programs when their surroundings fail: a console that cannot be
// written, a file name holding a NUL, an input that is a pipe, a file system that
// fills in the middle of a record. None of them may pass silently, change an input
// or leave part of a record in a file.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/program_frame.h"
#include "results/statements.h"
#include "streams/statements.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "wells/statements.h"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// One small example study, written once for every test here.
class Study {
 public:
  static const fs::path& dir() {
    static Study study;
    return study.dir_.path();
  }

 private:
  Study() {
    const auto r = run_program("make_example",
                               {dir_.path().string(), "--wells", "40", "--blocks", "4", "--first-year",
                                "1939", "--last-year", "1939", "--points", "3"},
                               dir_.path());
    if (r.status != 0) throw std::runtime_error("make_example failed: " + r.err);
  }
  TempDir dir_;
};

struct Program {
  const char* name;
  const char* parameter_file;
  std::vector<std::string> inputs;
};

const Program kOstrelly{"Ostrelly", "wells.par", {"wells.par", "cells.dat", "model.wel"}};
const Program kOstrund{"Ostrund", "wells.par", {"wells.par", "cells.dat", "model.wel"}};
const Program kBrenlow{"Brenlow", "streams.par", {"streams.par", "names.txt", "model.sfr"}};
const std::vector<std::string> kResultsInputs{"results.par", "zones.dat", "case1.hds", "case1.wbd",
                                              "case1.rbd",   "case1.ebd", "case1.cbb", "case1.sbd"};
const Program kPelmark{"Pelmark", "results.par", kResultsInputs};
const Program kPelvarro{"Pelvarro", "results.par", kResultsInputs};
const Program* const kAllPrograms[] = {&kOstrelly, &kOstrund, &kBrenlow, &kPelmark, &kPelvarro};

// A fresh directory holding the program's inputs from the study.
void copy_inputs(const Program& p, const fs::path& to) {
  for (const auto& f : p.inputs) fs::copy_file(Study::dir() / f, to / f);
}

// Every file of a directory with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// The outputs and console of a normal run of the program on the study.
struct NormalRun {
  std::string out;
  std::map<std::string, std::string> files;
};
const NormalRun& normal_run(const Program& p) {
  static std::map<std::string, NormalRun> runs;
  auto it = runs.find(p.name);
  if (it != runs.end()) return it->second;
  TempDir dir;
  copy_inputs(p, dir.path());
  const auto r = run_program(p.name, {p.parameter_file}, dir.path());
  EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
  return runs[p.name] = NormalRun{r.out, snapshot(dir.path())};
}

std::string replace_line(const std::string& text, int line, const std::string& by) {
  std::size_t begin = 0;
  for (int i = 1; i < line; ++i) begin = text.find('\n', begin) + 1;
  const std::size_t end = text.find('\n', begin);
  return text.substr(0, begin) + by + text.substr(end);
}

// ---------------------------------------------------------------------------

TEST(ConsoleFailure, EndsTheRunWithTheReportAndChangesNoFile) {
  struct Case {
    const char* what;
    RunOptions::Console console;
    bool error_stream_closed;
    const char* cause;  // nullptr: the report is lost with the error stream
  } cases[] = {
      {"closed standard output", RunOptions::Console::Closed, false, "Bad file descriptor"},
      {"closed standard output and error", RunOptions::Console::Closed, true, nullptr},
      {"full standard output", RunOptions::Console::Full, false, "No space left on device"},
      {"standard output nobody reads", RunOptions::Console::Unread, false, "Broken pipe"},
  };
  for (const Program* p : kAllPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p->name) + ", " + c.what);
      TempDir dir;
      copy_inputs(*p, dir.path());
      const auto before = snapshot(dir.path());
      RunOptions options;
      options.console = c.console;
      options.error_stream_closed = c.error_stream_closed;
      const auto r = run_program(p->name, {p->parameter_file}, dir.path(), options);
      EXPECT_EQ(r.status, 2);
      // The first console record is the echo of the parameter file's name.
      const std::string report =
          c.cause ? "At line " + std::to_string(common::kStmtOpenEcho) + " of file " + std::string(p->name) +
                        "\nError: " + c.cause + "\n"
                  : "";
      EXPECT_EQ(r.err, report);
      EXPECT_EQ(snapshot(dir.path()), before);
    }
  }
}

// Descriptors that the run found closed are held, so the files it opens never
// take their numbers: the console record does not land in the first file opened.
TEST(ConsoleFailure, ClosedStandardInputAndErrorStreamTakeNoFile) {
  for (const Program* p : kAllPrograms) {
    SCOPED_TRACE(p->name);
    TempDir dir;
    copy_inputs(*p, dir.path());
    RunOptions options;
    options.error_stream_closed = true;
    const auto r = run_program(p->name, {p->parameter_file}, dir.path(), options);
    EXPECT_EQ(r.status, 0);
    const NormalRun& normal = normal_run(*p);
    EXPECT_EQ(r.out, normal.out);
    EXPECT_EQ(snapshot(dir.path()), normal.files);
  }
}

TEST(OpenName, ANameHoldingANulIsNeverOpened) {
  const std::string nul(1, '\0');
  struct Case {
    const Program* program;
    int line;  // of the parameter file
    std::string by;
    std::string location;  // the report's first line
  } cases[] = {
      // The scenario well list named as the grid-cell file followed by more.
      {&kOstrelly, 3, "'cells.dat" + nul + ".out'  scenario well list",
       "At line " + std::to_string(wells::stmt::kOpenScenarioList) + " of file Ostrelly (unit = 22, file = 'cells.dat" +
           nul + ".out')"},
      // The output named as the parameter file followed by more.
      {&kBrenlow, 2, "'streams.par" + nul + "x'  scenario output",
       "At line " + std::to_string(streams::stmt::kOpenScenarioOutput) + " of file Brenlow (unit = 2, file = 'streams.par" +
           nul + "x')"},
      // A case name that would open the file "case1" for the listing.
      {&kPelmark, 1, "case1" + nul + "x",
       "At line " + std::to_string(results::stmt::kOpenListing) + " of file Pelmark (unit = 16, file = 'case1" + nul +
           "x.sbd')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program->name);
    TempDir dir;
    copy_inputs(*c.program, dir.path());
    const fs::path par = dir / c.program->parameter_file;
    write_file(par, replace_line(read_file(par), c.line, c.by));
    const auto before = snapshot(dir.path());
    const auto r = run_program(c.program->name, {c.program->parameter_file}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.location + "\nError: Invalid argument\n");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// ---------------------------------------------------------------------------
// Inputs that are named pipes.

// Feeds `content` into the pipe `path` from another thread once the run has
// opened it, and closes it; gives up when the run ends without opening it.
class PipeWriter {
 public:
  PipeWriter(const fs::path& path, std::string content)
      : thread_([this, p = path.string(), c = std::move(content)] { feed(p, c); }) {}
  ~PipeWriter() {
    done_ = true;
    thread_.join();
  }

 private:
  void feed(const std::string& path, const std::string& content) {
    int fd = -1;
    while (!done_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no reader yet
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    std::size_t at = 0;
    while (at < content.size()) {
      const ssize_t n = ::write(fd, content.data() + at, content.size() - at);
      if (n <= 0) break;  // the run stopped reading
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(PipeInput, ReadsLikeAFileOfWhatThePipeCarried) {
  ::signal(SIGPIPE, SIG_IGN);  // a run that stops reading must not kill the writer
  struct Case {
    const Program* program;
    const char* input;
  } cases[] = {
      {&kOstrelly, "cells.dat"},
      {&kBrenlow, "model.sfr"},
      {&kPelmark, "zones.dat"},
      {&kPelmark, "case1.wbd"},
  };
  for (const Case& c : cases) {
    const std::string whole = read_file(Study::dir() / c.input);
    for (std::size_t size : {whole.size(), whole.size() / 2}) {
      SCOPED_TRACE(std::string(c.program->name) + " reading " + c.input + " of " +
                   std::to_string(size) + " bytes");
      const std::string content = whole.substr(0, size);
      // The same bytes as a regular file.
      TempDir file_dir;
      copy_inputs(*c.program, file_dir.path());
      write_file(file_dir / c.input, content);
      const auto from_file = run_program(c.program->name, {c.program->parameter_file}, file_dir.path());
      // Through a pipe.
      TempDir pipe_dir;
      copy_inputs(*c.program, pipe_dir.path());
      fs::remove(pipe_dir / c.input);
      ASSERT_EQ(::mkfifo((pipe_dir / c.input).c_str(), 0600), 0);
      testing_support::ProgramResult from_pipe;
      {
        PipeWriter writer(pipe_dir / c.input, content);
        RunOptions options;
        options.timeout_seconds = 60;
        from_pipe = run_program(c.program->name, {c.program->parameter_file}, pipe_dir.path(), options);
      }
      EXPECT_EQ(from_pipe.status, size == whole.size() ? 0 : 2);
      EXPECT_EQ(from_pipe.status, from_file.status);
      EXPECT_EQ(from_pipe.out, from_file.out);
      EXPECT_EQ(from_pipe.err, from_file.err);
      fs::remove(pipe_dir / c.input);
      fs::remove(file_dir / c.input);
      EXPECT_EQ(snapshot(pipe_dir.path()), snapshot(file_dir.path()));
    }
  }
}

// ---------------------------------------------------------------------------
// A file system that fills up in the middle of a record.

// Every output of a run that ended at a failed write, and its console, hold the
// first whole records of the normal run's, and nothing else.
void expect_whole_records(const std::string& got, const std::string& full) {
  ASSERT_LE(got.size(), full.size());
  EXPECT_EQ(got, full.substr(0, got.size()));
  if (!got.empty()) {
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
  }
}

TEST(FullFileSystem, OutputsKeepTheirWholeRecordsOnly) {
  struct Case {
    const Program* program;
    std::vector<std::string> outputs;
    long long limit;  // bytes a file may reach
    std::string location;
  } cases[] = {
      {&kOstrelly, {"scenario.wel", "basin.wel", "counts.txt"}, 300 * 1024 + 7,
       "At line " + std::to_string(wells::stmt::kWriteScenarioWell) +
           " of file Ostrelly (unit = 22, file = 'scenario.wel')"},
      {&kBrenlow, {"scenario.sfr"}, 100 * 1000 + 3,
       "At line " + std::to_string(streams::stmt::kWriteReach) +
           " of file Brenlow (unit = 2, file = 'scenario.sfr')"},
      // Here the console, a file too, is the first to reach the limit.
      {&kPelmark, {"case1.hdo", "case1.bgt"}, 1000,
       "At line " + std::to_string(results::stmt::kEchoListingHeader) + " of file Pelmark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program->name);
    TempDir dir;
    copy_inputs(*c.program, dir.path());
    RunOptions options;
    options.file_size_limit = c.limit;
    const auto r = run_program(c.program->name, {c.program->parameter_file}, dir.path(), options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.location + "\nError: File too large\n");
    const NormalRun& normal = normal_run(*c.program);
    expect_whole_records(r.out, normal.out);
    for (const auto& name : c.outputs) {
      SCOPED_TRACE(name);
      expect_whole_records(read_file(dir / name), normal.files.at(name));
    }
  }
}

// The same on a real file system of 300 KiB that runs out of space; it takes a
// mount of its own, which only a privileged user may make.
TEST(FullFileSystem, ScenarioWellListOnAFullFileSystem) {
  TempDir dir;
  copy_inputs(kOstrelly, dir.path());
  const fs::path small = dir / "small";
  fs::create_directory(small);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=300k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const fs::path par = dir / "wells.par";
  write_file(par, replace_line(read_file(par), 3, "'small/scenario.wel'   scenario well list"));
  const auto r = run_program("Ostrelly", {"wells.par"}, dir.path());
  const std::string written = read_file(small / "scenario.wel");
  ::umount(small.c_str());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line " + std::to_string(wells::stmt::kWriteScenarioWell) +
                       " of file Ostrelly (unit = 22, file = 'small/scenario.wel')\n"
                       "Error: No space left on device\n");
  const std::string& full = normal_run(kOstrelly).files.at("scenario.wel");
  EXPECT_GT(written.size(), 200u * 1024);
  EXPECT_LT(written.size(), full.size());
  expect_whole_records(written, full);
}

}  // namespace
