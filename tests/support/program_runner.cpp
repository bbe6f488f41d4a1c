/*
 * Runs a built program in a child process with redirected standard streams, waits for it, and
 * returns its exit status with what it wrote. The child writes to files in a temporary directory,
 * which the parent reads once the child has ended, so large output cannot fill a pipe and block
 * both sides. The file helpers at the end serve fixtures and expected texts.
 */
#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testing_support {

std::filesystem::path program_path(std::string_view name) {
  return std::filesystem::path(SUITE_EXE_DIR) / std::string(name);
}

ProgramResult run_program(std::string_view program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir, const RunOptions& options) {
  TempDir capture;
  const std::string out_path = (capture / "stdout").string();
  const std::string err_path = (capture / "stderr").string();
  const std::string exe = program_path(program).string();
  // Both vectors are filled before the fork. `argv` points into `argv_s`, so the pointers are
  // taken only once that vector has stopped growing.
  std::vector<std::string> argv_s;
  argv_s.push_back(std::string(program));
  for (const auto& a : args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    using Console = RunOptions::Console;
    int in = ::open("/dev/null", O_RDONLY);
    int out = -1;
    switch (options.console) {
      case Console::Captured:
      case Console::Closed: out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); break;
      case Console::Full: out = ::open("/dev/full", O_WRONLY); break;
      case Console::Unread: {
        int p[2];
        if (::pipe(p) == 0) {
          ::close(p[0]);
          out = p[1];
        }
        break;
      }
    }
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed set-up leaves with 127, the same status as a failed exec. `_exit` skips the exit
    // handlers and stream buffers copied from the test process.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in);
    ::close(out);
    ::close(err);
    if (options.console == Console::Closed) ::close(1);
    if (options.error_stream_closed) ::close(2);
    // The limit and the alarm both survive exec, so they govern the program itself.
    if (options.file_size_limit >= 0) {
      const rlimit lim{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(127);
    }
    ::alarm(options.timeout_seconds);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  ProgramResult r;
  // A program ended by a signal, the alarm's included, gives -1.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, std::string_view content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a late write error shows only after it.
  out.close();
  // A fixture that is not all there would make its test pass or fail for nothing.
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Each "\n" gains a "\r", even one that already has it: "a\r\n" becomes "a\r\r\n".
std::string crlf(std::string_view lf_text) {
  std::string r;
  r.reserve(lf_text.size() + lf_text.size() / 16);
  for (char c : lf_text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

std::filesystem::path real_file(std::string_view name) {
  return std::filesystem::path(SUITE_REAL_DIR) / std::string(name);
}

bool has_real_files() { return std::filesystem::is_directory(SUITE_REAL_DIR); }

}  // namespace testing_support
