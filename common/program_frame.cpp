#include "common/program_frame.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/fault.h"
#include "common/free_format_writer.h"
#include "common/text.h"

namespace common {

namespace {
bool lack_of_access(int e) { return e == EACCES || e == EPERM || e == EROFS; }

std::string open_cause(int e, std::string_view name) {
  std::string n(name);
  switch (e) {
    case ENOENT: return "File '" + n + "' does not exist";
    case EACCES:
    case EPERM: return "Permission denied trying to open file '" + n + "'";
    case EISDIR: return "'" + n + "' is a directory";
    default: return system_error_text(e);
  }
}

// Descriptors 0 to 2 that are closed get /dev/null, so that no file the run opens
// takes their numbers (a console record would then land in that file). Returns a
// mask of those that were closed.
unsigned hold_standard_descriptors() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    const int held = ::open("/dev/null", O_RDWR);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
  return closed;
}

bool was_closed(unsigned mask, int fd) { return fd >= 0 && fd <= 2 && (mask & (1u << fd)) != 0; }

// A write may take only part of the text, so the loop goes on with the rest. An interrupted call
// is repeated; another error drops what is left without a report.
void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t got = ::write(fd, s.data(), s.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s.remove_prefix(static_cast<std::size_t>(got));
  }
}
}  // namespace

ProgramFrame::ProgramFrame(std::string_view deliverable, const StartupProfile& profile,
                           int console_fd, int error_fd)
    : deliverable_(deliverable), profile_(profile), error_fd_(error_fd) {
  const unsigned closed = hold_standard_descriptors();
  console_ = std::make_unique<Channel>(kNoUnit, console_fd, std::string(), Access::WriteOnly,
                                       RecordKind::Text, false, false);
  console_->output().set_flush_each_record(true);
  // A console that was closed cannot be written: its first record is a write
  // that meets an error. A closed error stream just loses the report.
  if (was_closed(closed, console_fd)) console_->output().fail_writes(EBADF);
}

ProgramFrame::~ProgramFrame() = default;

Channel& ProgramFrame::open(int statement, int unit, std::string_view given, OpenMode mode,
                            Use use, RecordKind kind) {
  close(statement, unit);  // a channel holds one file at a time
  std::string name(trim_trailing(given));
  // The system takes a name only up to a NUL: such a name would open another file.
  if (name.find('\0') != std::string::npos) raise_fault(statement, unit, name, open_cause(EINVAL, name));
  struct stat st;
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists) {
    for (const auto& c : channels_) {
      if (!c || c->unit() == unit) continue;
      struct stat other;
      if (::fstat(c->fd(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino)
        raise_fault(statement, unit, name, "File already opened in another unit");
    }
  }
  const int trunc = mode == OpenMode::Replace ? O_TRUNC : 0;
  Access access = Access::ReadWrite;
  int fd;
  if (exists && S_ISFIFO(st.st_mode)) {
    // Reading and writing would make the run a writer of the pipe it reads, which
    // then never ends: take only the run's own end, and wait for the other one.
    access = use == Use::Input ? Access::ReadOnly : Access::WriteOnly;
    do {
      fd = ::open(name.c_str(), (use == Use::Input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  } else {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | trunc, 0666);
  }
  int e = fd < 0 ? errno : 0;
  if (fd < 0 && lack_of_access(e) && !(exists && S_ISFIFO(st.st_mode))) {
    access = Access::ReadOnly;
    fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    e = fd < 0 ? errno : 0;
    if (fd < 0 && lack_of_access(e)) {
      access = Access::WriteOnly;
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | trunc, 0666);
      e = fd < 0 ? errno : 0;
    }
  }
  if (fd < 0) raise_fault(statement, unit, name, open_cause(e, name));
  bool has_data = false;
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      raise_fault(statement, unit, name, open_cause(EISDIR, name));
    }
    has_data = st.st_size > 0;
  }
  channels_[unit] =
      std::make_unique<Channel>(unit, fd, std::move(name), access, kind, has_data, true);
  return *channels_[unit];
}

bool ProgramFrame::open_existing(int unit, std::string_view given) {
  std::string name(trim_trailing(given));
  if (name.find('\0') != std::string::npos) return false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  channels_[unit] = std::make_unique<Channel>(unit, fd, std::move(name), Access::ReadOnly,
                                              RecordKind::Text, false, true);
  return true;
}

void ProgramFrame::close(int statement, int unit) {
  if (!connected(unit)) return;
  channels_[unit]->output().flush(statement);
  channels_[unit].reset();
}

void ProgramFrame::start_up(int argc, const char* const* argv) {
  if (argc != 2) {
    write_free_format(*console_, kStmtUsageLine, profile_.usage_line);
    end_run();
  }
  std::string_view arg(argv[1]);
  if (arg.size() > profile_.name_width) arg = arg.substr(0, profile_.name_width);
  // The parameter-file name: the argument's first name_width characters.
  std::string_view name = trim_trailing(arg);
  write_free_format(*console_, kStmtOpenEcho, "Open ", name);
  if (!open_existing(1, name)) {
    if (profile_.error_line_names_file)
      write_free_format(*console_, kStmtErrorLine, "Error opening ", name);
    else
      write_free_format(*console_, kStmtErrorLine, profile_.fixed_error_line);
    end_run();
  }
}

void ProgramFrame::finish(int statement) {
  for (auto& c : channels_) {
    if (!c) continue;
    c->output().flush(statement);
    c.reset();
  }
  console_->output().flush(statement);
}

void ProgramFrame::finish_quietly() noexcept {
  for (auto& c : channels_) {
    if (!c) continue;
    c->output().drop_record();
    c->output().flush_quietly();
    c.reset();
  }
  console_->output().drop_record();
  console_->output().flush_quietly();
}

void ProgramFrame::report(const Fault& fault) noexcept {
  // Building the report can itself throw, for instance when memory has run out, and an exception
  // leaving a noexcept function would terminate the process.
  try {
    write_all(error_fd_, fault_report(deliverable_, fault));
  } catch (...) {
  }
}

// Unwinds to run_program, so destructors on the way run. A handler in between that catches
// everything would keep the run from ending.
void end_run() { throw RunEnd{0}; }

namespace {
int end_by_fault(ProgramFrame& frame, const Fault& fault) noexcept {
  // The console lines completed before the fault come before its report, also
  // where both streams go to one terminal or file.
  frame.console().output().drop_record();
  frame.console().output().flush_quietly();
  frame.report(fault);
  frame.finish_quietly();
  return 2;
}
}  // namespace

int run_program(ProgramFrame& frame, int argc, const char* const* argv,
                const std::function<void(ProgramFrame&)>& body) {
  // A console that went away or a file that reaches the size limit is a write
  // that fails: the run ends with its report, not killed by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  try {
    try {
      frame.start_up(argc, argv);
      body(frame);
      frame.finish(kStmtFinish);
      return 0;
    } catch (const RunEnd& end) {
      frame.finish(kStmtFinish);
      return end.status;
    }
  } catch (const Fault& fault) {
    return end_by_fault(frame, fault);
  } catch (const std::bad_alloc&) {
    return end_by_fault(frame, Fault{0, -1, {}, "Memory allocation failed"});
  } catch (const std::exception& e) {
    // Not reachable by any input; still a report and status 2, never an abort.
    return end_by_fault(frame, Fault{0, -1, {}, e.what()});
  }
}

}  // namespace common
