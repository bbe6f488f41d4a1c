/*
 * Forks a child, lets it do one piece of work and measures it from the parent, which waits for its
 * end. A command goes the same way, as a function that replaces the forked process with the
 * program.
 */
#include "bench/support/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench_support {

ChildRun run_in_child(const std::filesystem::path& dir, const std::function<int()>& child,
                      const std::filesystem::path& console) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  // The child leaves through _exit, so text the parent still had in its stdio buffers is not
  // written twice.
  if (pid == 0) {
    // Opened before chdir, so a relative console path counts from the caller's directory.
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::_exit(child());
  }
  int wstatus = 0;
  rusage ru{};
  // wait4 gives the usage of this child alone, not mixed with earlier children; a signal just
  // restarts the wait.
  while (::wait4(pid, &wstatus, 0, &ru) < 0 && errno == EINTR) {
  }
  ChildRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.max_rss_kib = ru.ru_maxrss;
  r.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                  static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

ChildRun run_command(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                     const std::filesystem::path& console) {
  return run_in_child(
      dir,
      [&] {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when execvp fails.
        return 127;
      },
      console);
}

}  // namespace bench_support
