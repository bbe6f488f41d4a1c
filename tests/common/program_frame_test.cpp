#include "common/program_frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/free_format_writer.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

using namespace common;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

struct Captured {
  int status;
  std::string out;
  std::string err;
};

// Runs a frame in-process inside `dir`, the console and error stream captured.
Captured run_in(const TempDir& dir, std::vector<std::string> args,
                const std::function<void(ProgramFrame&)>& body,
                const StartupProfile& profile = kWellProfile, std::string_view name = "Ostrelly") {
  std::string out_path = (dir / "..stdout").string();
  std::string err_path = (dir / "..stderr").string();
  int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::vector<const char*> argv{"prog"};
  for (auto& a : args) argv.push_back(a.c_str());
  int status;
  {
    ProgramFrame frame(name, profile, out, err);
    status = run_program(frame, static_cast<int>(argv.size()), argv.data(), body);
  }
  std::filesystem::current_path(old);
  ::close(out);
  ::close(err);
  Captured c{status, read_file(out_path), read_file(err_path)};
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return c;
}

void nothing(ProgramFrame&) {}

TEST(StartUp, WrongArgumentCountWritesUsageOnly) {
  TempDir dir;
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    auto r = run_in(dir, args, nothing);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, crlf(" Usage: Tarnvik <parameter file>\n"));
    EXPECT_EQ(r.err, "");
  }
  auto r = run_in(dir, {}, nothing, kStreamProfile, "Brenlow");
  EXPECT_EQ(r.out, crlf(" Usage: Caskeline <parameter file>\n"));
  r = run_in(dir, {"x", "y"}, nothing, kResultsProfile, "Pelvarro");
  EXPECT_EQ(r.out, crlf(" Usage: Pelmark <parameter file>\n"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(StartUp, MissingParameterFileGivesErrorLineAndCreatesNothing) {
  TempDir dir;
  auto r = run_in(dir, {"missing.par"}, nothing);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, crlf(" Open missing.par\n Error opening missing.par\n"));
  r = run_in(dir, {"missing.par"}, nothing, kStreamProfile, "Brenlow");
  EXPECT_EQ(r.out, crlf(" Open missing.par\n Error opening parameter file.\n"));
  r = run_in(dir, {""}, nothing);
  EXPECT_EQ(r.out, crlf(" Open \n Error opening \n"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::filesystem::create_directory(dir / "adir");
  r = run_in(dir, {"adir"}, nothing);
  EXPECT_EQ(r.out, crlf(" Open adir\n Error opening adir\n"));
}

TEST(StartUp, NameIsCutToItsWidthAndKeepsLeadingBlanks) {
  TempDir dir;
  std::string long_name(300, 'p');
  write_file(dir / std::string(128, 'p'), "x\n");
  std::string seen;
  auto r = run_in(dir, {long_name}, [&](ProgramFrame& f) { seen = f.channel(1).name(); });
  EXPECT_EQ(r.out, crlf(" Open " + std::string(128, 'p') + "\n"));
  EXPECT_EQ(seen, std::string(128, 'p'));

  write_file(dir / "  lead.par", "x\n");
  r = run_in(dir, {"  lead.par   "}, [&](ProgramFrame& f) { seen = f.channel(1).name(); });
  EXPECT_EQ(r.out, crlf(" Open   lead.par\n"));
  EXPECT_EQ(seen, "  lead.par");
}

TEST(Fault, ReportHasTwoLinesAndCompletedRecordsStay) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "out.txt", "old content that is longer than the new\n");
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    Channel& out = f.open(10, 22, "out.txt  ", OpenMode::Default);
    write_free_format(out, 11, "first");
    out.put("half a record");  // interrupted by the fault below
    raise_fault(12, out, "End of file");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 12 of file Ostrelly (unit = 22, file = 'out.txt')\nError: End of file\n");
  EXPECT_EQ(r.out, crlf(" Open p.par\n"));
  EXPECT_EQ(read_file(dir / "out.txt"), crlf(" first\n"));
}

TEST(Fault, BoundsCauseTexts) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame&) { check_bounds(7, "layaug", 1, 11, 1, 10); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 7 of file Ostrelly\nError: Index '11' of dimension 1 of array 'layaug' above upper bound of 10\n");
  r = run_in(dir, {"p.par"}, [](ProgramFrame&) { check_bounds(8, "surfelev", 2, 0, 1, 180); });
  EXPECT_EQ(r.err, "At line 8 of file Ostrelly\nError: Index '0' of dimension 2 of array 'surfelev' below lower bound of 1\n");
}

TEST(Open, UntouchedOutputKeepsItsContentAndMissingInputIsCreatedEmpty) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "keep.txt", "keep me\n");
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    f.open(1, 21, "new_input", OpenMode::Default);
    f.open(2, 22, "keep.txt", OpenMode::Default);
    raise_fault(3, "stop");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "keep.txt"), "keep me\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "new_input"));
  EXPECT_EQ(std::filesystem::file_size(dir / "new_input"), 0u);
}

TEST(Open, ReplaceModeEmptiesAtOnce) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "sum.bgt", "old\n");
  run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    f.open(1, 31, "sum.bgt", OpenMode::Replace);
    raise_fault(3, "stop");
  });
  EXPECT_EQ(read_file(dir / "sum.bgt"), "");
}

TEST(Open, FaultCauses) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "same.txt", "data\n");
  std::filesystem::create_directory(dir / "d");
  struct Case {
    std::string name;
    std::string cause;
  } cases[] = {
      {"nodir/out.txt", "File 'nodir/out.txt' does not exist"},
      {"d", "'d' is a directory"},
      {"./same.txt", "File already opened in another unit"},
  };
  for (const auto& c : cases) {
    auto r = run_in(dir, {"p.par"}, [&](ProgramFrame& f) {
      f.open(1, 21, "same.txt", OpenMode::Default);
      f.open(5, 23, c.name, OpenMode::Default);
    });
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.err, "At line 5 of file Ostrelly (unit = 23, file = '" + c.name + "')\nError: " +
                         c.cause + "\n");
  }
}

TEST(Open, ReadOnlyFileOpensAndFirstWriteFaults) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "ro.txt", "old\n");
  std::filesystem::permissions(dir / "ro.txt", std::filesystem::perms::owner_read);
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    Channel& c = f.open(1, 22, "ro.txt", OpenMode::Default);
    write_free_format(c, 9, "new");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "At line 9 of file Ostrelly (unit = 22, file = 'ro.txt')\nError: Cannot write to file opened for READ\n");
  EXPECT_EQ(read_file(dir / "ro.txt"), "old\n");
}

TEST(Channel, StepBackReturnsToTheLineStartAcrossBufferRefills) {
  TempDir dir;
  std::string content = "first line\n" + std::string(300000, 'x') + "\nlast\n";
  write_file(dir / "p.par", content);
  run_in(dir, {"p.par"}, [&](ProgramFrame& f) {
    Channel& c = f.channel(1);
    // Consume up to and including the long line's line feed.
    std::size_t want = 11 + 300001;
    std::size_t got = 0;
    while (got < want) {
      if (c.cur == c.lim && !c.refill(1)) break;
      std::size_t take = std::min<std::size_t>(want - got, static_cast<std::size_t>(c.lim - c.cur));
      c.cur += take;
      got += take;
    }
    ASSERT_EQ(c.offset(), want);
    ASSERT_EQ(c.step_back(), 0);
    EXPECT_EQ(c.offset(), 11u);
    ASSERT_EQ(c.step_back(), 0);
    EXPECT_EQ(c.offset(), 0u);
    ASSERT_EQ(c.step_back(), 0);
    EXPECT_EQ(c.offset(), 0u);
  });
}

}  // namespace
