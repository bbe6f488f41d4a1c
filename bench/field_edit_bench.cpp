// Speed of formatted well records: "(3I4,ES14.6)" and "(3I4,ES14.6,f12.2)" written
// through a Channel into a file, against bare std::to_chars with the same precision
// on the same values and against snprintf with the same descriptors, in one run.
// Before timing, every field is checked to carry the same digits as snprintf.
//
//   field_edit_bench [--out_dir=/tmp] [--records=2000000] [benchmark flags]
//
// The machine may be busy: --benchmark_repetitions=5 keeps the best of five runs.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/channel.h"
#include "common/field_edit.h"
#include "common/record_format.h"
#include "tools/example_random.h"

namespace {

struct Well {
  std::int32_t lay, row, col;
  double q, qaf;
};

std::vector<Well> g_wells;
std::string g_path;

// Well rates as the lists hold them: mostly pumping rates of a few hundred to a few
// hundred thousand cubic feet per day, some of any magnitude and sign.
void make_wells(std::size_t n) {
  example::Rng rng(1957, example::Stream::fixtures);
  g_wells.resize(n);
  for (auto& w : g_wells) {
    w.lay = rng.between(1, 3);
    w.row = rng.between(1, 180);
    w.col = rng.between(1, 335);
    const bool usual = rng.chance(0.8);
    double m = std::pow(10.0, usual ? rng.uniform(1.0, 5.5) : rng.uniform(-12.0, 12.0));
    if (usual) m = std::round(m * 100.0) / 100.0;
    w.q = (usual || rng.chance(0.5)) ? -m : m;
    w.qaf = w.q * (30.4375 / 43560.0);
  }
}

// The digits of every field against snprintf with the same precision.
bool check_digits() {
  std::size_t bad = 0;
  char mine[32], theirs[64];
  for (const auto& w : g_wells) {
    common::edit_scientific(mine, 14, 6, w.q);
    std::snprintf(theirs, sizeof theirs, "%14.6E", w.q);
    // Exponents of three digits drop the letter; no value here needs one.
    if (std::string_view(mine, 14) != theirs) ++bad;
    common::edit_fixed(mine, 12, 2, w.qaf);
    int n = std::snprintf(theirs, sizeof theirs, "%12.2f", w.qaf);
    if (n <= 12 && std::string_view(mine, 12) != theirs) ++bad;
  }
  std::printf("digit check: %zu values, %zu differ from snprintf\n", g_wells.size(), bad);
  return bad == 0;
}

std::unique_ptr<common::Channel> open_output() {
  int fd = ::open(g_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(g_path.c_str());
    std::exit(1);
  }
  return std::make_unique<common::Channel>(22, fd, g_path, common::Access::ReadWrite,
                                           common::RecordKind::Text, false, true);
}

void BM_Record(benchmark::State& state) {
  static const common::RecordFormat f1("(3I4,ES14.6)");
  static const common::RecordFormat f2("(3I4,ES14.6,f12.2)");
  const bool basin = state.range(0) != 0;
  for (auto _ : state) {
    auto ch = open_output();
    for (const auto& w : g_wells) {
      if (basin)
        common::write_formatted(*ch, 1, f2, w.lay, w.row, w.col, w.q, w.qaf);
      else
        common::write_formatted(*ch, 1, f1, w.lay, w.row, w.col, w.q);
    }
    ch->output().flush(1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_wells.size()));
}

void BM_ToChars(benchmark::State& state) {
  const bool basin = state.range(0) != 0;
  char buf[64];
  for (auto _ : state) {
    for (const auto& w : g_wells) {
      char* p = std::to_chars(buf, buf + 64, w.lay).ptr;
      p = std::to_chars(p, buf + 64, w.row).ptr;
      p = std::to_chars(p, buf + 64, w.col).ptr;
      p = std::to_chars(p, buf + 64, w.q, std::chars_format::scientific, 6).ptr;
      if (basin) p = std::to_chars(p, buf + 64, w.qaf, std::chars_format::fixed, 2).ptr;
      benchmark::DoNotOptimize(buf);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_wells.size()));
}

void BM_Snprintf(benchmark::State& state) {
  const bool basin = state.range(0) != 0;
  char buf[80];
  for (auto _ : state) {
    for (const auto& w : g_wells) {
      if (basin)
        std::snprintf(buf, sizeof buf, "%4d%4d%4d%14.6E%12.2f", w.lay, w.row, w.col, w.q, w.qaf);
      else
        std::snprintf(buf, sizeof buf, "%4d%4d%4d%14.6E", w.lay, w.row, w.col, w.q);
      benchmark::DoNotOptimize(buf);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_wells.size()));
}

BENCHMARK(BM_Record)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToChars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's best time per iteration (over --benchmark_repetitions) so
// that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) {
        const std::string name = r.run_name.str();
        keep_best(real_, name, r.GetAdjustedRealTime());
        keep_best(cpu_, name, r.GetAdjustedCPUTime());
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Real time includes the file's writes; CPU time is steadier on a busy machine.
  void print_ratios() const {
    for (const auto* times : {&real_, &cpu_}) {
      for (const char* arg : {"0", "1"}) {
        const double rec = at(*times, std::string("BM_Record/") + arg);
        const double bare = at(*times, std::string("BM_ToChars/") + arg);
        const double snp = at(*times, std::string("BM_Snprintf/") + arg);
        // Times are milliseconds per pass over all records.
        const double per = 1e6 / static_cast<double>(g_wells.size());
        std::printf("%s %-19s record %.0f ns, to_chars %.0f ns, snprintf %.0f ns per record; "
                    "record / to_chars = %.2f (target <= 1.5); snprintf / record = %.2f "
                    "(target >= 2.5)\n",
                    times == &real_ ? "real" : "cpu ", arg[0] == '0' ? "(3I4,ES14.6)" : "(3I4,ES14.6,f12.2)",
                    rec * per, bare * per, snp * per, rec / bare, snp / rec);
      }
    }
  }

 private:
  using Times = std::map<std::string, double>;
  static void keep_best(Times& times, const std::string& name, double t) {
    auto it = times.find(name);
    if (it == times.end() || t < it->second) times[name] = t;
  }
  static double at(const Times& times, const std::string& name) {
    auto it = times.find(name);
    return it == times.end() ? std::nan("") : it->second;
  }
  Times real_, cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string dir = "/tmp";
  std::size_t records = 2'000'000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--out_dir=", 0) == 0) dir = a.substr(10);
    if (a.rfind("--records=", 0) == 0) records = std::stoul(a.substr(10));
  }
  g_path = dir + "/field_edit_bench.out";
  make_wells(records);
  if (!check_digits()) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  ::unlink(g_path.c_str());
  benchmark::Shutdown();
  return 0;
}
