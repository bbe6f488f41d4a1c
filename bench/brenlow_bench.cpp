// Brenlow on a full-size stream-routing input (5705 reaches, 817 periods of
// several hundred segment blocks), timed against `cat` of the same input in the
// same run, with the peak memory of runs on a full and on a small input.
//
// Brenlow is timed twice: writing a new output (the file removed before each run,
// outside the timing), and writing over the output of its previous run, which the
// first record cuts: freeing the old file's pages is then part of the run.
//
//   brenlow_bench [dir] [--blocks N] [--input FILE]
//
// dir (default /tmp/brenlow_bench) receives the generated study; --input uses an
// existing model stream-routing input instead of generating one. Not run in CI.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/child_run.h"
#include "common/model_facts.h"

namespace {

namespace fs = std::filesystem;

// Deterministic values for the generated files.
struct Random {
  std::uint64_t s = 0x9e3779b97f4a7c15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

class Writer {
 public:
  explicit Writer(const fs::path& p) : f_(std::fopen(p.c_str(), "wb")) {
    if (!f_) {
      std::perror(p.c_str());
      std::exit(1);
    }
    buf_.reserve(1 << 20);
  }
  ~Writer() {
    flush();
    std::fclose(f_);
  }
  Writer& operator<<(std::string_view s) {
    buf_ += s;
    if (buf_.size() > (1 << 20) - 4096) flush();
    return *this;
  }
  Writer& operator<<(long v) { return put_int(v, 0); }
  Writer& put_int(long v, int width) {
    char t[24];
    auto [e, ec] = std::to_chars(t, t + sizeof t, v);
    for (int n = static_cast<int>(e - t); n < width; ++n) buf_ += ' ';
    buf_.append(t, e);
    return *this;
  }
  Writer& put_real(double v, int decimals, int width) {
    char t[48];
    auto [e, ec] = std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, decimals);
    for (int n = static_cast<int>(e - t); n < width; ++n) buf_ += ' ';
    buf_.append(t, e);
    return *this;
  }
  Writer& put_sci(double v, int width) {
    char t[48];
    auto [e, ec] = std::to_chars(t, t + sizeof t, v, std::chars_format::scientific, 4);
    for (int n = static_cast<int>(e - t); n < width; ++n) buf_ += ' ';
    buf_.append(t, e);
    return *this;
  }

 private:
  void flush() {
    std::fwrite(buf_.data(), 1, buf_.size(), f_);
    buf_.clear();
  }
  std::FILE* f_;
  std::string buf_;
};

using common::kReaches;

void write_study(const fs::path& dir, int periods, int blocks, bool write_model) {
  fs::create_directories(dir);
  {
    Writer p(dir / "streams.par");
    p << "model.sfr\nscenario.sfr\nnames.txt\n" << static_cast<long>(kReaches) << " "
      << static_cast<long>(periods) << "   numseg nper\n3 'full size'\n1\n"
      << "0 0 0 0 1 1 1 1 1 0 0 0\n";
    Random r;
    for (int y = 0; y < 69; ++y) {
      p.put_real(r.below(4000) / 100.0, 2, 0);
      p << ((y + 1) % 10 == 0 ? "\n" : " ");
    }
    p << "\n25\n";
  }
  {
    Writer n(dir / "names.txt");
    n << "'stream names'\n";
    for (long i = 1; i <= kReaches; ++i) n << "Reach " << i << " of Vedrin Creek tributary\n";
  }
  if (!write_model) return;
  Writer m(dir / "model.sfr");
  Random r;
  m << "# generated stream-routing input for the rewrite benchmark\n"
    << "# 5705 reaches, segment blocks of three lines\n";
  m << static_cast<long>(kReaches) << " " << static_cast<long>(blocks)
    << " 0 0 1.486 0.0001 40 0 ;NSTRM NSS NSFRPAR NPARSEG CONST DLEAK ISTCB1 ISTCB2\n";
  for (long i = 1; i <= kReaches; ++i) {
    m.put_int(1, 5).put_int(1 + r.below(180), 5).put_int(1 + r.below(335), 5);
    m.put_int(1 + (i - 1) % blocks, 5).put_int(1 + (i - 1) / blocks, 5);
    m.put_real(500.0 + r.below(50000) / 10.0, 1, 10) << "\n";
  }
  for (int p = 1; p <= periods; ++p) {
    const long itmp = p % 97 == 0 ? 0 : blocks;
    m.put_int(itmp, 5) << "    0    0      ;ITMP IRDFLG IPTFLG, stress period " << static_cast<long>(p)
                       << "\n";
    for (long k = 1; k <= itmp; ++k) {
      const long iupseg = k % 7 == 0 ? k - 1 : 0;
      m.put_int(k, 6).put_int(1 + r.below(4), 5).put_int(k < blocks ? k + 1 : 0, 5).put_int(iupseg, 5);
      if (iupseg > 0) m.put_int(r.below(3) - 1, 5);
      m << "  ";
      m.put_sci(r.below(100000) / 100.0, 11).put_sci(0.0, 12).put_sci(r.below(100) / 1.0e4, 12);
      m.put_sci(0.0, 12).put_real(0.035, 4, 8) << "   ;NSEG ICALC OUTSEG IUPSEG FLOW\n";
      for (int line = 0; line < 2; ++line) {
        m << "   ";
        m.put_real(r.below(100000) / 1.0e6, 6, 10).put_real(1.0 + r.below(40) / 10.0, 2, 7);
        m.put_real(900.0 + r.below(300000) / 1000.0, 3, 11).put_real(5.0 + r.below(5000) / 100.0, 2, 9);
        m.put_real(0.5 + r.below(300) / 100.0, 2, 8) << "        ;HCOND THICKM ELEV WIDTH DEPTH\n";
      }
    }
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

using bench_support::ChildRun;

// Runs argv in dir with standard output sent to `out` (or /dev/null).
ChildRun run_child(const fs::path& dir, const std::vector<std::string>& args, const char* out = "/dev/null") {
  return bench_support::run_command(dir, args, out);
}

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
  write_study(dir, 817, blocks, input.empty());
  if (!input.empty()) fs::copy_file(input, dir / "model.sfr", fs::copy_options::overwrite_existing);
  const double gen = seconds_since(g0);
  const auto bytes = fs::file_size(dir / "model.sfr");
  std::printf("input: %s, %.1f MB (prepared in %.2f s)\n", (dir / "model.sfr").c_str(), bytes / 1e6, gen);

  // Warm the page cache, then take the best of a few runs of each.
  run_child(dir, {"cat", "model.sfr"});
  ChildRun full;
  double cat_cpu = 1e300, copy_cpu = 1e300, brenlow_cpu = 1e300;
  const double cat_s = best_of(7, [&] {
    ChildRun c = run_child(dir, {"cat", "model.sfr"});
    cat_cpu = std::min(cat_cpu, c.cpu_seconds);
    return c.seconds;
  });
  // cat into a file of the input's size: the reading and the writing that any
  // rewrite of the input pays for.
  const std::string copy = (dir / "copy.sfr").string();
  const double copy_s = best_of(7, [&] {
    ChildRun c = run_child(dir, {"cat", "model.sfr"}, copy.c_str());
    copy_cpu = std::min(copy_cpu, c.cpu_seconds);
    return c.seconds;
  });
  fs::remove(copy);
  const fs::path output = dir / "scenario.sfr";
  const double brenlow_s = best_of(7, [&] {
    fs::remove(output);
    full = run_child(dir, {brenlow, "streams.par"}, (dir / "console.txt").c_str());
    brenlow_cpu = std::min(brenlow_cpu, full.cpu_seconds);
    return full.seconds;
  });
  if (full.status != 0) {
    std::printf("Brenlow ended with status %d\n", full.status);
    return 1;
  }
  double over_cpu = 1e300;
  const double over_s = best_of(7, [&] {
    ChildRun c = run_child(dir, {brenlow, "streams.par"}, (dir / "console.txt").c_str());
    over_cpu = std::min(over_cpu, c.cpu_seconds);
    return c.seconds;
  });
  const auto out_bytes = fs::file_size(dir / "scenario.sfr");

  // The same parameters on a small input: the peak memory must not follow the size.
  const fs::path small = dir / "small";
  write_study(small, 20, 50, true);
  const ChildRun little = run_child(small, {brenlow, "streams.par"});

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
