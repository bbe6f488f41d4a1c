// The start-up and the fault machinery of Ostrelly and Ostrund, end to end.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/wells/well_study.h"
#include "wells/statements.h"

using namespace well_study;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;
using testing_support::write_file;
namespace stmt = wells::stmt;

namespace {

const char* const kPrograms[] = {"Ostrelly", "Ostrund"};

// No argument and two arguments are both refused before anything is opened: the status is 0, the
// usage goes to standard output and the directory stays empty.
TEST(WellsStartUp, WrongArgumentCountPrintsUsageOnly) {
  for (const char* program : kPrograms) {
    TempDir dir;
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"p.par", "x"}}) {
      auto r = run_program(program, args, dir.path());
      EXPECT_EQ(r.status, 0) << program;
      EXPECT_EQ(r.out, crlf(" Usage: Tarnvik <parameter file>\n")) << program;
      EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// A failed open of the parameter file is reported on standard output with status 0, unlike the
// later faults, which write to standard error and end with status 2. An empty name and a directory
// take the same path as a missing file.
TEST(WellsStartUp, ParameterFileThatCannotBeOpenedIsAHandledFailure) {
  for (const char* program : kPrograms) {
    TempDir dir;
    std::filesystem::create_directory(dir / "adir");
    const struct {
      std::string arg;
      std::string out;
    } table[] = {
        {"missing.par", " Open missing.par\n Error opening missing.par\n"},
        {"", " Open \n Error opening \n"},
        {"adir", " Open adir\n Error opening adir\n"},
    };
    for (const auto& row : table) {
      auto r = run_program(program, {row.arg}, dir.path());
      EXPECT_EQ(r.status, 0) << program << " " << row.arg;
      EXPECT_EQ(r.out, crlf(row.out)) << program;
      EXPECT_EQ(r.err, "");
    }
    // The parameter file must exist beforehand; the failed open does not create it, whereas a
    // missing input named inside it is created empty.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.par"));
  }
}

TEST(WellsStartUp, NameIsTheFirst128CharactersWithLeadingBlanksKept) {
  for (const char* program : kPrograms) {
    TempDir dir;
    // Empty parameter files: the run goes as far as the first read.
    const std::string name128(128, 'n');
    write_file(dir / name128, "");
    auto r = run_program(program, {name128 + "tail beyond the width"}, dir.path());
    EXPECT_EQ(r.out, crlf(" Open " + name128 + "\n"));
    EXPECT_EQ(r.err, fault(stmt::kReadModelWellListName, " (unit = 1, file = '" + name128 + "')",
                           "End of file", program));
    EXPECT_EQ(r.status, 2);

    write_file(dir / "  lead.par", "");
    r = run_program(program, {"  lead.par   "}, dir.path());
    EXPECT_EQ(r.out, crlf(" Open   lead.par\n"));
    EXPECT_EQ(r.err, fault(stmt::kReadModelWellListName, " (unit = 1, file = '  lead.par')",
                           "End of file", program));
  }
}

// A complete quiet study (count 0 in every period) whose parts a test then spoils.
struct QuietStudy {
  TempDir dir;
  Parameters p;
  // Writes the complete study at construction. A test then removes or overwrites files in dir
  // before it starts a program.
  QuietStudy() { write_study(dir.path(), p, cell_file(), WellList{}); }
  // Needed after a change to p, since the p.par written by the constructor still holds the earlier
  // values.
  void rewrite_parameters() { write_file(dir / "p.par", p.text()); }
};

const std::string kEchoes = " Open p.par\n mxwell =            0\n Scenario            0 : base\n";
const std::string kModelList = " (unit = 21, file = 'model.wel')";

TEST(WellsFaults, ReportIsTwoLinesEndedByLineFeedsAndNothingOnStdout) {
  for (const char* program : kPrograms) {
    QuietStudy s;
    std::filesystem::remove(s.dir / "model.wel");
    write_file(s.dir / "scenario.wel", "old scenario\n");
    write_file(s.dir / "counts.txt", "old counts\n");
    auto r = run_program(program, {"p.par"}, s.dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, crlf(kEchoes));
    EXPECT_EQ(r.err, fault(stmt::kReadHeaderLine, kModelList, "End of file", program));
    // The missing input now exists, empty; outputs that got nothing keep their content.
    EXPECT_EQ(read_file(s.dir / "model.wel"), "");
    EXPECT_EQ(read_file(s.dir / "scenario.wel"), "old scenario\n");
    EXPECT_EQ(read_file(s.dir / "counts.txt"), "old counts\n");
    EXPECT_EQ(read_file(s.dir / "basin.wel"), "");
  }
}

TEST(WellsFaults, MissingGridFileIsCreatedEmptyAndEndsTheRun) {
  QuietStudy s;
  std::filesystem::remove(s.dir / "cells.dat");
  auto r = run_program("Ostrelly", {"p.par"}, s.dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, crlf(kEchoes));
  EXPECT_EQ(r.err, fault(stmt::kReadCellHeader, " (unit = 1, file = 'cells.dat')", "End of file"));
  EXPECT_TRUE(std::filesystem::exists(s.dir / "cells.dat"));
  EXPECT_FALSE(std::filesystem::exists(s.dir / "scenario.wel"));
}

TEST(WellsFaults, OutputsThatCannotBeOpened) {
  const struct {
    const char* basin_list;
    const char* cause;
  } table[] = {
      {"nodir/basin.wel", "File 'nodir/basin.wel' does not exist"},
      {"adir", "'adir' is a directory"},
      // The scenario list, under another spelling of its name.
      {"./scenario.wel", "File already opened in another unit"},
      {"model.wel", "File already opened in another unit"},
  };
  for (const auto& row : table) {
    QuietStudy s;
    std::filesystem::create_directory(s.dir / "adir");
    s.p.basin_list = row.basin_list;
    s.rewrite_parameters();
    auto r = run_program("Ostrelly", {"p.par"}, s.dir.path());
    EXPECT_EQ(r.status, 2) << row.basin_list;
    EXPECT_EQ(r.out, crlf(kEchoes));
    EXPECT_EQ(r.err, fault(stmt::kOpenBasinList,
                           std::string(" (unit = 23, file = '") + row.basin_list + "')", row.cause));
    EXPECT_FALSE(std::filesystem::exists(s.dir / "counts.txt"));
  }
}

// Marks a file immutable for as long as it lives, where the system allows it.
class Immutable {
 public:
  // The result of setting the flag is kept, because it can fail for lack of privilege or file
  // system support; callers must check ok().
  explicit Immutable(const std::filesystem::path& p) : path_(p) { ok_ = set(true); }
  // The flag must be cleared before the directory is removed, since an immutable file cannot be
  // deleted. It is left alone if it was never set here.
  ~Immutable() {
    if (ok_) set(false);
  }
  bool ok() const { return ok_; }

 private:
  bool set(bool on) {
    // Read-only access is enough for the flag calls, and an immutable file could not be opened for
    // writing when the flag has to be cleared.
    int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      // Starts from the flags just read, so that the file's other attributes survive the change.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  std::filesystem::path path_;
  bool ok_ = false;
};

TEST(WellsFaults, OutputThatMayOnlyBeReadFaultsAtItsFirstWrite) {
  QuietStudy s;
  write_file(s.dir / "scenario.wel", "old\n");
  std::filesystem::permissions(s.dir / "scenario.wel", std::filesystem::perms::owner_read);
  // Permission bits do not stop root; an immutable file stops everyone.
  std::optional<Immutable> immutable;
  if (::geteuid() == 0) {
    immutable.emplace(s.dir / "scenario.wel");
    if (!immutable->ok()) GTEST_SKIP() << "no way to make a file unwritable here";
  }
  auto r = run_program("Ostrelly", {"p.par"}, s.dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, crlf(kEchoes));
  EXPECT_EQ(r.err, fault(stmt::kWriteHeaderLine, " (unit = 22, file = 'scenario.wel')",
                         "Cannot write to file opened for READ"));
  EXPECT_EQ(read_file(s.dir / "scenario.wel"), "old\n");
}

TEST(WellsFaults, ExistingOutputsAreCutBackToWhatTheRunWrites) {
  QuietStudy s;
  // One mebibyte of old text, chosen longer than what the run writes, so an output that was not
  // cut back would show a tail of x.
  const std::string long_old(1 << 20, 'x');
  for (const char* f : {"scenario.wel", "basin.wel", "counts.txt"}) write_file(s.dir / f, long_old);
  auto r = run_program("Ostrelly", {"p.par"}, s.dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(s.dir / "scenario.wel"), expected_list(default_head(), {}));
  EXPECT_EQ(read_file(s.dir / "basin.wel"), expected_list({}, {}, true));
  EXPECT_EQ(read_file(s.dir / "counts.txt"), expected_counts({}));
}

TEST(WellsFaults, RunEndingBeforeAnOutputsFirstRecordLeavesItUnchanged) {
  QuietStudy s;
  write_file(s.dir / "model.wel", "only one header\nand a second\n");
  for (const char* f : {"scenario.wel", "basin.wel", "counts.txt"}) write_file(s.dir / f, "old\n");
  auto r = run_program("Ostrund", {"p.par"}, s.dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, fault(stmt::kReadHeaderLine, kModelList, "End of file", "Ostrund"));
  // The two header lines were written before the fault; the others got nothing.
  EXPECT_EQ(read_file(s.dir / "scenario.wel"),
            crlf("only one header                                   \n"
                 "and a second                                      \n"));
  EXPECT_EQ(read_file(s.dir / "basin.wel"), "old\n");
  EXPECT_EQ(read_file(s.dir / "counts.txt"), "old\n");
}

}  // namespace
