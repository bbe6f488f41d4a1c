// Brenlow on a full-size stream-routing input (5705 reaches, 817 periods of
// several hundred segment blocks), timed against `cat` of the same input in the
// same run, with the peak memory of runs on a full input and on one of 50 blocks
// a period.
//
// Brenlow is timed twice: writing a new output (the file removed before each run,
// outside the timing), and writing over the output of its previous run, which the
// first record cuts: freeing the old file's pages is then part of the run.
//
//   brenlow_bench [dir] [--blocks N] [--input FILE]
//
// dir (default /tmp/brenlow_bench) receives an example stream study (--blocks
// segment blocks a period, default 400); --input puts an existing model
// stream-routing input in place of its model.sfr. Not run in CI.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/child_run.h"
#include "bench/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// An example stream study of `blocks` segment blocks a period (817 periods).
void write_study(const fs::path& dir, int blocks) {
  bench_support::write_example_study({.dir = dir, .streams = true, .blocks = blocks});
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

using bench_support::ChildRun;
using bench_support::run_command;

double best_of(int n, const std::function<double()>& f) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) best = std::min(best, f());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = "/tmp/brenlow_bench";
  int blocks = 400;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--blocks" && i + 1 < argc) blocks = std::atoi(argv[++i]);
    else if (a == "--input" && i + 1 < argc) input = argv[++i];
    else dir = a;
  }
  const std::string brenlow = std::string(SUITE_EXE_DIR) + "/Brenlow";

  const auto g0 = std::chrono::steady_clock::now();
  write_study(dir, blocks);
  if (!input.empty()) fs::copy_file(input, dir / "model.sfr", fs::copy_options::overwrite_existing);
  const double gen = seconds_since(g0);
  const auto bytes = fs::file_size(dir / "model.sfr");
  std::printf("input: %s, %.1f MB (prepared in %.2f s)\n", (dir / "model.sfr").c_str(), bytes / 1e6, gen);

  // Warm the page cache, then take the best of a few runs of each.
  run_command(dir, {"cat", "model.sfr"});
  ChildRun full;
  double cat_cpu = 1e300, copy_cpu = 1e300, brenlow_cpu = 1e300;
  const double cat_s = best_of(7, [&] {
    ChildRun c = run_command(dir, {"cat", "model.sfr"});
    cat_cpu = std::min(cat_cpu, c.cpu_seconds);
    return c.seconds;
  });
  // cat into a file of the input's size: the reading and the writing that any
  // rewrite of the input pays for.
  const std::string copy = (dir / "copy.sfr").string();
  const double copy_s = best_of(7, [&] {
    ChildRun c = run_command(dir, {"cat", "model.sfr"}, copy.c_str());
    copy_cpu = std::min(copy_cpu, c.cpu_seconds);
    return c.seconds;
  });
  fs::remove(copy);
  const fs::path output = dir / "scenario.sfr";
  const double brenlow_s = best_of(7, [&] {
    fs::remove(output);
    full = run_command(dir, {brenlow, "streams.par"}, (dir / "console.txt").c_str());
    brenlow_cpu = std::min(brenlow_cpu, full.cpu_seconds);
    return full.seconds;
  });
  if (full.status != 0) {
    std::printf("Brenlow ended with status %d\n", full.status);
    return 1;
  }
  double over_cpu = 1e300;
  const double over_s = best_of(7, [&] {
    ChildRun c = run_command(dir, {brenlow, "streams.par"}, (dir / "console.txt").c_str());
    over_cpu = std::min(over_cpu, c.cpu_seconds);
    return c.seconds;
  });
  const auto out_bytes = fs::file_size(dir / "scenario.sfr");

  // The same parameters on a small input: the peak memory must not follow the size.
  const fs::path small = dir / "small";
  write_study(small, 50);
  const ChildRun little = run_command(small, {brenlow, "streams.par"});

  // Best of several runs each; CPU time (user and system) beside the elapsed time,
  // since the elapsed time of a run that writes 100 MB follows the page cache.
  std::printf("cat > /dev/null: %7.3f s elapsed, %7.3f s CPU (%.0f MB/s)\n", cat_s, cat_cpu,
              bytes / 1e6 / cat_s);
  std::printf("cat > file:      %7.3f s elapsed, %7.3f s CPU (%.0f MB/s)\n", copy_s, copy_cpu,
              bytes / 1e6 / copy_s);
  std::printf("Brenlow:         %7.3f s elapsed, %7.3f s CPU (%.0f MB/s), output %.1f MB\n", brenlow_s,
              brenlow_cpu, bytes / 1e6 / brenlow_s, out_bytes / 1e6);
  std::printf("Brenlow, over its previous output: %7.3f s elapsed, %7.3f s CPU\n", over_s, over_cpu);
  std::printf("ratio Brenlow / cat > /dev/null: %.2f elapsed, %.2f CPU (target: at most 10)\n",
              brenlow_s / cat_s, brenlow_cpu / cat_cpu);
  std::printf("  over its previous output:      %.2f elapsed, %.2f CPU\n", over_s / cat_s,
              over_cpu / cat_cpu);
  std::printf("ratio Brenlow / cat > file:      %.2f elapsed, %.2f CPU\n", brenlow_s / copy_s,
              brenlow_cpu / copy_cpu);
  std::printf("peak memory: %ld kB on %.1f MB, %ld kB on %.2f MB\n", full.max_rss_kib, bytes / 1e6,
              little.max_rss_kib, fs::file_size(small / "model.sfr") / 1e6);
  return 0;
}
