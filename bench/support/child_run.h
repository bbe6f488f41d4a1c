#pragma once
// Benchmarks that measure a whole program run it in a child process: the wall
// time from fork to exit, the child's processor time and its peak memory.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench_support {

struct ChildRun {
  double seconds = 0.0;
  double cpu_seconds = 0.0;  // user and system
  long max_rss_kib = 0;
  int status = -1;  // exit status; -1 when the child did not exit normally
};

// Runs `child` in a forked process inside `dir`, with standard output sent to
// `console`; the child's exit status is what `child` returns.
ChildRun run_in_child(const std::filesystem::path& dir, const std::function<int()>& child,
                      const std::filesystem::path& console = "/dev/null");

// Runs the command `argv` (looked up on PATH when it has no slash) the same way.
ChildRun run_command(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                     const std::filesystem::path& console = "/dev/null");

}  // namespace bench_support
