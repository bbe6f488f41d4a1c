/*
 * Drives a program frame through start-up, file opens, faults and exit, and compares what a run
 * leaves behind: its status, its console text, its error stream and its files. A test fills a
 * temporary directory, runs a body there as the program, and inspects the results afterwards. By
 * the time the body runs, the parameter file is open on channel 1. Status 0 stands for a normal
 * end and also for a refused start-up, while a raised fault ends the run with 2. Console and
 * record lines end in CR LF, but fault reports end in a plain line feed.
 */
#include "common/program_frame.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/fault.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "results/results_program.h"
#include "streams/brenlow.h"
#include "tests/support/in_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "wells/wells_run.h"

using namespace common;
using testing_support::crlf;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Statements of the tests' own record calls, and the first line of a fault report.
constexpr int kStmtOpen = 5;
constexpr int kStmtStop = 6;
constexpr int kStmtWrite = 8;
constexpr int kStmtFault = 12;
// `where` is the program name alone for a fault tied to no channel, or the name followed by the
// unit and file in parentheses. The text is compared without crlf() because the report keeps plain
// line feeds.
std::string at_line(int statement, std::string_view where) {
  return "At line " + std::to_string(statement) + " of file " + std::string(where) + "\n";
}

using testing_support::Captured;

// Runs a frame in-process inside `dir`, the console and error stream captured.
Captured run_in(const TempDir& dir, std::vector<std::string> args,
                const std::function<void(ProgramFrame&)>& body,
                const StartupProfile& profile = wells::kStartupProfile, std::string_view name = "Ostrelly") {
  return testing_support::run_in_process(dir.path(), name, profile, args, body);
}

// Body for runs that start-up itself should end, so that the output can come only from the frame.
void nothing(ProgramFrame&) {}

TEST(StartUp, WrongArgumentCountWritesUsageOnly) {
  TempDir dir;
  // One argument is the accepted count, so the cases lie on both sides of it: none and two.
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    auto r = run_in(dir, args, nothing);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, crlf(" Usage: Tarnvik <parameter file>\n"));
    EXPECT_EQ(r.err, "");
  }
  // The name in the usage line comes from the start-up profile and differs from the program name
  // that fault reports print, so both are passed.
  auto r = run_in(dir, {}, nothing, streams::kStartupProfile, "Brenlow");
  EXPECT_EQ(r.out, crlf(" Usage: Caskeline <parameter file>\n"));
  r = run_in(dir, {"x", "y"}, nothing, results::kStartupProfile, "Pelvarro");
  EXPECT_EQ(r.out, crlf(" Usage: Pelmark <parameter file>\n"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(StartUp, MissingParameterFileGivesErrorLineAndCreatesNothing) {
  TempDir dir;
  auto r = run_in(dir, {"missing.par"}, nothing);
  EXPECT_EQ(r.status, 0);
  // The name is echoed before the open is tried, so the Open line appears even when the file is
  // missing. The profile decides whether the error line repeats the name.
  EXPECT_EQ(r.out, crlf(" Open missing.par\n Error opening missing.par\n"));
  r = run_in(dir, {"missing.par"}, nothing, streams::kStartupProfile, "Brenlow");
  EXPECT_EQ(r.out, crlf(" Open missing.par\n Error opening parameter file.\n"));
  // An empty argument still counts as one argument, so it reaches the failed open and does not
  // bring up the usage line.
  r = run_in(dir, {""}, nothing);
  EXPECT_EQ(r.out, crlf(" Open \n Error opening \n"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // Made only after the emptiness check above. A plain read-only open of a directory succeeds on
  // POSIX systems, so this case shows that a directory is refused as a parameter file all the
  // same.
  std::filesystem::create_directory(dir / "adir");
  r = run_in(dir, {"adir"}, nothing);
  EXPECT_EQ(r.out, crlf(" Open adir\n Error opening adir\n"));
}

TEST(StartUp, NameIsCutToItsWidthAndKeepsLeadingBlanks) {
  TempDir dir;
  std::string long_name(300, 'p');
  // The file exists only under the 128-character name, so the 300-character argument can open it
  // only if it is cut first.
  write_file(dir / std::string(128, 'p'), "x\n");
  std::string seen;
  auto r = run_in(dir, {long_name}, [&](ProgramFrame& f) { seen = f.channel(1).name(); });
  EXPECT_EQ(r.out, crlf(" Open " + std::string(128, 'p') + "\n"));
  EXPECT_EQ(seen, std::string(128, 'p'));

  write_file(dir / "  lead.par", "x\n");
  // Trailing blanks are dropped and leading ones kept: the argument "  lead.par   " must open the
  // file "  lead.par".
  r = run_in(dir, {"  lead.par   "}, [&](ProgramFrame& f) { seen = f.channel(1).name(); });
  EXPECT_EQ(r.out, crlf(" Open   lead.par\n"));
  EXPECT_EQ(seen, "  lead.par");
}

TEST(Fault, ReportHasTwoLinesAndCompletedRecordsStay) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  // Longer than the new record, so a tail of old text would show up if the first write did not cut
  // the file.
  write_file(dir / "out.txt", "old content that is longer than the new\n");
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    // The trailing blanks are dropped from the name as well: the report below quotes 'out.txt'.
    Channel& out = f.open(10, 22, "out.txt  ", OpenMode::Default, Use::Output);
    write_free_format(out, 11, "first");
    // Characters put without ending the record stay pending, and a fault discards them; only the
    // completed record "first" reaches the file.
    out.output().put("half a record");  // interrupted by the fault below
    raise_fault(kStmtFault, out, "End of file");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, at_line(kStmtFault, "Ostrelly (unit = 22, file = 'out.txt')") + "Error: End of file\n");
  EXPECT_EQ(r.out, crlf(" Open p.par\n"));
  EXPECT_EQ(read_file(dir / "out.txt"), crlf(" first\n"));
}

// Standard output and standard error sent to one file: the console lines
// completed before the fault stand before its report, the interrupted one nowhere.
TEST(Fault, ReportFollowsTheConsoleLinesWrittenBeforeIt) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  const std::string both_path = (dir / "both").string();
  const int both = ::open(both_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The working directory belongs to the whole process and p.par is a relative name, so the old
  // directory is restored before the results are checked.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const char* argv[] = {"prog", "p.par"};
  int status;
  {
    // The same descriptor serves as both streams, so they share one file position and the file
    // shows the true order of the writes. The inner scope destroys the frame while that descriptor
    // is still open.
    ProgramFrame frame("Brenlow", streams::kStartupProfile, both, both);
    status = run_program(frame, 2, argv, [](ProgramFrame& f) {
      // The integer is right-aligned in 12 columns: after the blank that ends the text come 11
      // blanks and the 5.
      write_free_format(f.console(), 11, "numseg = ", std::int32_t{5});
      f.console().output().put("interrupted");
      raise_fault(kStmtFault, f.channel(1), "End of file");
    });
  }
  std::filesystem::current_path(old);
  ::close(both);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(read_file(both_path), crlf(" Open p.par\n numseg =            5\n") +
                                      at_line(kStmtFault, "Brenlow (unit = 1, file = 'p.par')") +
                                      "Error: End of file\n");
}

TEST(Fault, BoundsCauseTexts) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  // Each index lies one step outside its range, 11 against 1 to 10 and 0 against 1 to 180, so an
  // off-by-one in either comparison would show.
  struct Case {
    int statement;
    const char* array;
    int dimension;
    long index, lower, upper;
    const char* cause;
  } cases[] = {
      {kStmtFault, "layaug", 1, 11, 1, 10, "Index '11' of dimension 1 of array 'layaug' above upper bound of 10"},
      {kStmtStop, "surfelev", 2, 0, 1, 180, "Index '0' of dimension 2 of array 'surfelev' below lower bound of 1"},
  };
  for (const Case& c : cases) {
    auto r = run_in(dir, {"p.par"}, [&](ProgramFrame&) {
      // No channel is involved in a bounds fault, so the report names the program without a unit
      // or file.
      check_bounds(c.statement, c.array, c.dimension, c.index, c.lower, c.upper);
    });
    EXPECT_EQ(r.status, 2) << c.array;
    EXPECT_EQ(r.err, at_line(c.statement, "Ostrelly") + "Error: " + c.cause + "\n");
  }
}

TEST(Open, UntouchedOutputKeepsItsContentAndMissingInputIsCreatedEmpty) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "keep.txt", "keep me\n");
  auto r = run_in(dir, {"p.par"}, [](ProgramFrame& f) {
    f.open(1, 21, "new_input", OpenMode::Default, Use::Input);
    // A default open leaves existing content alone until the first record is written. The fault
    // comes before any write, so the file must survive whole.
    f.open(2, 22, "keep.txt", OpenMode::Default, Use::Output);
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
    // Unlike the default mode, Replace empties the file at the open itself, which the fault right
    // after it makes visible.
    f.open(1, 31, "sum.bgt", OpenMode::Replace, Use::Output);
    raise_fault(3, "stop");
  });
  EXPECT_EQ(read_file(dir / "sum.bgt"), "");
}

TEST(Open, FaultCauses) {
  TempDir dir;
  write_file(dir / "p.par", "x\n");
  write_file(dir / "same.txt", "data\n");
  std::filesystem::create_directory(dir / "d");
  // The first two names fail on their own account; the others reach a file that is already open.
  // The comparison must therefore go by the file itself, since the spellings differ.
  struct Case {
    std::string name;
    std::string cause;
  } cases[] = {
      {"nodir/out.txt", "File 'nodir/out.txt' does not exist"},
      {"d", "'d' is a directory"},
      {"./same.txt", "File already opened in another unit"},
      {"hard.txt", "File already opened in another unit"},  // a hard link to it
      {"sym.txt", "File already opened in another unit"},   // a symbolic link to it
      {"d/../same.txt", "File already opened in another unit"},
      {"p.par", "File already opened in another unit"},  // the parameter file, on channel 1
  };
  std::filesystem::create_hard_link(dir / "same.txt", dir / "hard.txt");
  // A relative link target is resolved from the directory that holds the link, so "same.txt" means
  // the file beside it.
  std::filesystem::create_symlink("same.txt", dir / "sym.txt");
  for (const auto& c : cases) {
    auto r = run_in(dir, {"p.par"}, [&](ProgramFrame& f) {
      f.open(1, 21, "same.txt", OpenMode::Default, Use::Input);
      // The report quotes the name as it was passed here, not the file it resolves to.
      f.open(kStmtOpen, 23, c.name, OpenMode::Default, Use::Output);
    });
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.err, at_line(kStmtOpen, "Ostrelly (unit = 23, file = '" + c.name + "')") + "Error: " +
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
    // The open succeeds although the use is Output; the refusal is put off until the first write,
    // so the fault carries the write's statement and not the open's.
    Channel& c = f.open(1, 22, "ro.txt", OpenMode::Default, Use::Output);
    write_free_format(c, kStmtWrite, "new");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, at_line(kStmtWrite, "Ostrelly (unit = 22, file = 'ro.txt')") +
                       "Error: Cannot write to file opened for READ\n");
  EXPECT_EQ(read_file(dir / "ro.txt"), "old\n");
}

// Runs a frame in a child process as a user without special rights (root's
// permission checks would let every open through), inside `dir`. Returns false
// when the child could not drop its rights.
bool run_unprivileged(const TempDir& dir, const std::string& arg,
                      const std::function<void(ProgramFrame&)>& body, Captured& result) {
  // Captures go to a directory of their own and are opened before the fork, so the child writes
  // through inherited descriptors and needs no rights to these paths.
  TempDir capture;
  const std::string out_path = (capture / "stdout").string();
  const std::string err_path = (capture / "stderr").string();
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Must differ from every status a body can end with, here 0 and 2, or a real result would be
  // taken for a failed set-up.
  constexpr int kCannotDrop = 99;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The user id goes last: once it is given up, the process may no longer change its groups. A
    // process that is not root has nothing to drop and goes on as it is.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(kCannotDrop);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(kCannotDrop);
    const char* argv[] = {"prog", arg.c_str()};
    int status;
    {
      // The frame is destroyed before _exit, which runs no destructors. _exit also keeps the child
      // from running the exit handlers and flushing the stdio buffers it inherited from the test
      // process.
      ProgramFrame frame("Ostrelly", wells::kStartupProfile, out, err);
      status = run_program(frame, 2, argv, body);
    }
    ::_exit(status);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  ::close(out);
  ::close(err);
  // A child killed by a signal is reported as -1, which matches no expected status.
  result = Captured{WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_file(out_path),
                    read_file(err_path)};
  return result.status != kCannotDrop;
}

// The default open falls back to reading only, then to writing only, when access
// is refused; the replace open empties what it may write; the parameter file that
// may not be read is a handled failure.
TEST(Open, AccessFallbacksAsAnOrdinaryUser) {
  namespace fs = std::filesystem;
  TempDir dir;
  // After the switch of user the child no longer owns this directory, so others need the right to
  // enter it and create files.
  fs::permissions(dir.path(), fs::perms::all);
  write_file(dir / "p.par", "x\n");
  // The content is written before the permissions are set, since an ordinary user could not write
  // to the file afterwards.
  auto file = [&](const char* name, std::string_view content, fs::perms perms) {
    write_file(dir / name, content);
    fs::permissions(dir / name, perms);
  };
  // Granted to owner, group and others alike, so a case behaves the same whether the child owns
  // the files or runs as another user.
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms w = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  file("ro.txt", "old\n", r);
  file("wo.txt", "old and longer\n", w);
  file("wo.bgt", "old summary\n", w);
  file("none.txt", "secret\n", fs::perms::none);
  file("none.par", "x\n", fs::perms::none);
  fs::create_directory(dir / "ndir");
  // Reading and searching are allowed but writing is not, so a name inside can be looked up but
  // not created.
  fs::permissions(dir / "ndir", r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

  struct Case {
    const char* what;
    std::string arg;
    // Runs in the child, so changes it makes to variables never reach the test; a case is judged
    // by its status, streams and files.
    std::function<void(ProgramFrame&)> body;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"reading only: the file is read, the first write faults", "p.par",
       [](ProgramFrame& f) {
         Channel& c = f.open(5, 22, "ro.txt", OpenMode::Default, Use::Output);
         Text<10> line;
         read_formatted(c, 6, RecordFormat("(a)"), line);
         write_free_format(f.console(), 7, line.trimmed());
         write_free_format(c, kStmtWrite, "new");
       },
       2, crlf(" Open p.par\n old\n"),
       at_line(kStmtWrite, "Ostrelly (unit = 22, file = 'ro.txt')") + "Error: Cannot write to file opened for READ\n"},
      {"writing only: the file is cut at the first record", "p.par",
       [](ProgramFrame& f) { write_free_format(f.open(5, 22, "wo.txt", OpenMode::Default, Use::Output), 6, "new"); },
       0, crlf(" Open p.par\n"), ""},
      {"replace, writing only: emptied at the open", "p.par",
       [](ProgramFrame& f) {
         f.open(5, 31, "wo.bgt", OpenMode::Replace, Use::Output);
         raise_fault(kStmtStop, "stop");
       },
       2, crlf(" Open p.par\n"), at_line(kStmtStop, "Ostrelly") + "Error: stop\n"},
      {"no access at all", "p.par",
       [](ProgramFrame& f) { f.open(kStmtOpen, 23, "none.txt", OpenMode::Default, Use::Output); }, 2,
       crlf(" Open p.par\n"),
       at_line(kStmtOpen, "Ostrelly (unit = 23, file = 'none.txt')") +
           "Error: Permission denied trying to open file 'none.txt'\n"},
      {"a missing file in a directory that may not be written", "p.par",
       [](ProgramFrame& f) { f.open(kStmtOpen, 24, "ndir/new.txt", OpenMode::Default, Use::Output); }, 2,
       crlf(" Open p.par\n"),
       at_line(kStmtOpen, "Ostrelly (unit = 24, file = 'ndir/new.txt')") +
           "Error: Permission denied trying to open file 'ndir/new.txt'\n"},
      {"a parameter file that may not be read", "none.par", nothing, 0,
       crlf(" Open none.par\n Error opening none.par\n"), ""},
  };
  // The cases share one directory, but each works on a different file, so none depends on what an
  // earlier one left.
  for (const Case& c : cases) {
    Captured got;
    if (!run_unprivileged(dir, c.arg, c.body, got)) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.out, c.out) << c.what;
    EXPECT_EQ(got.err, c.err) << c.what;
  }
  EXPECT_EQ(read_file(dir / "ro.txt"), "old\n");
  EXPECT_EQ(read_file(dir / "wo.txt"), crlf(" new\n"));
  EXPECT_EQ(read_file(dir / "wo.bgt"), "");
  EXPECT_FALSE(fs::exists(dir / "ndir/new.txt"));
}

TEST(Channel, StepBackReturnsToTheLineStartAcrossBufferRefills) {
  TempDir dir;
  // The first line takes 11 bytes with its line feed and the second 300001. The second is longer
  // than a 256 * 1024 byte buffer, so its start is no longer held when its end is reached.
  std::string content = "first line\n" + std::string(300000, 'x') + "\nlast\n";
  write_file(dir / "p.par", content);
  run_in(dir, {"p.par"}, [&](ProgramFrame& f) {
    Channel& c = f.channel(1);
    // Consume up to and including the long line's line feed.
    std::size_t want = 11 + 300001;
    std::size_t got = 0;
    InputBuffer& in = c.input();
    while (got < want) {
      // Refills only once the held bytes are used up, and stops at the end of the file; the offset
      // check after the loop then reports the shortfall.
      if (in.next() == in.limit() && !in.refill()) break;
      // Clamped to what is still wanted, so the position stops exactly at 300012, before "last".
      std::size_t take = std::min<std::size_t>(want - got, in.peek().size());
      in.advance(take);
      got += take;
    }
    ASSERT_EQ(c.input().offset(), want);
    // Steps back from 300012 to 11, the start of the long line, then to 0. A further step at the
    // start of the file still returns 0 and stays there.
    ASSERT_EQ(c.input().step_back(), 0);
    EXPECT_EQ(c.input().offset(), 11u);
    ASSERT_EQ(c.input().step_back(), 0);
    EXPECT_EQ(c.input().offset(), 0u);
    ASSERT_EQ(c.input().step_back(), 0);
    EXPECT_EQ(c.input().offset(), 0u);
  });
}

}  // namespace
