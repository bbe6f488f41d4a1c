// Throughput of the budget record pair reader against `cat FILE > /dev/null` on
// the same file in the page cache.
//
//   binary_read_bench [FILE] [PAIRS] [REPEATS]
//
// FILE defaults to /tmp/binary_read_bench.cbb and is (re)generated when its size
// is not that of PAIRS budget record pairs (default 2000, about 1 GB). Each
// pair's echo line goes to /dev/null.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/child_run.h"
#include "bench/support/stats.h"
#include "common/binary_record_reader.h"
#include "common/fault.h"
#include "common/grid.h"
#include "common/program_frame.h"
#include "results/record_pairs.h"
#include "results/results_program.h"
#include "tools/example_output.h"
#include "tools/model_records.h"

namespace {

constexpr std::uint64_t kHeaderBytes = model_records::kBudgetHeaderBytes;
constexpr std::uint64_t kArrayBytes = model_records::kGridBytes;
constexpr std::uint64_t kPairBytes = (4 + kHeaderBytes + 4) + (4 + kArrayBytes + 4);
constexpr results::BudgetPairStatements kStatements{1, 2, 3};

// The five budget terms of a ".cbb"-like file in turn; every array different.
void generate(const std::string& path, int pairs) {
  static const char* const kTexts[] = {"         STORAGE", "   CONSTANT HEAD", "FLOW RIGHT FACE ",
                                       "FLOW FRONT FACE ", "           WELLS"};
  try {
    example::OutFile f(path);
    std::string array(kArrayBytes, '\0');
    for (int p = 0; p < pairs; ++p) {
      for (std::size_t i = 0; i < common::kGridCells; ++i)
        model_records::put_double(array.data() + i * 8, p * 0.5 + static_cast<double>(i) * 1e-3);
      model_records::frame(f, model_records::budget_header(p % 3 + 1, p / 21 + 1, kTexts[p % 5]).data());
      model_records::frame(f, array);
    }
    f.close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(1);
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double time_cat(const std::string& path) {
  const bench_support::ChildRun r = bench_support::run_command(".", {"cat", path});
  if (r.status != 0) {
    std::fprintf(stderr, "cat failed\n");
    std::exit(1);
  }
  return r.seconds;
}

// Reads every pair through the pair reader; returns the seconds and a checksum
// of the arrays so that the reads cannot be left out.
double time_reader(const std::string& path, int pairs, double& checksum) {
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  auto frame = std::make_unique<common::ProgramFrame>("Pelmark", results::kStartupProfile, null_fd, 2);
  auto term = std::make_unique<common::Grid<double>>("storage");
  std::int32_t kstp = 0, kper = 0;
  auto t0 = std::chrono::steady_clock::now();
  try {
    common::BinaryRecordReader cbb = common::open_binary(*frame, 1, 15, path);
    for (int p = 0; p < pairs; ++p) {
      results::read_budget_pair(cbb, kStatements, frame->console(), *term, kstp, kper, p % 3 + 1,
                                p / 3 % 12 + 1, 1940 + p / 36);
      checksum += (*term)(335, 180);
    }
    frame->finish(4);
  } catch (const common::Fault& f) {
    std::fputs(common::fault_report("Pelmark", f).c_str(), stderr);
    std::exit(1);
  }
  double s = seconds_since(t0);
  ::close(null_fd);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "/tmp/binary_read_bench.cbb";
  int pairs = argc > 2 ? std::atoi(argv[2]) : 2000;
  int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
  if (pairs < 1 || repeats < 1) {
    std::fprintf(stderr, "usage: %s [FILE] [PAIRS] [REPEATS]\n", argv[0]);
    return 1;
  }
  const std::uint64_t bytes = kPairBytes * static_cast<std::uint64_t>(pairs);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes) {
    std::printf("generating %s: %d budget record pairs, %.1f MB\n", path.c_str(), pairs, bytes / 1e6);
    generate(path, pairs);
  }
  time_cat(path);  // into the page cache

  // Alternate the two so that both see the same state of the machine.
  std::vector<double> cat_s, reader_s;
  double checksum = 0;
  for (int i = 0; i < repeats; ++i) {
    cat_s.push_back(time_cat(path));
    reader_s.push_back(time_reader(path, pairs, checksum));
  }
  using bench_support::best;
  using bench_support::median;
  const double mb = bytes / 1e6;
  std::printf("file: %s, %d pairs, %.1f MB, %d repeats (checksum %.6g)\n", path.c_str(), pairs, mb,
              repeats, checksum);
  std::printf("%-28s %10s %10s %12s\n", "", "best s", "median s", "best MB/s");
  std::printf("%-28s %10.4f %10.4f %12.0f\n", "cat FILE > /dev/null", best(cat_s), median(cat_s),
              mb / best(cat_s));
  std::printf("%-28s %10.4f %10.4f %12.0f\n", "budget record pair reader", best(reader_s),
              median(reader_s), mb / best(reader_s));
  std::printf("reader throughput / cat throughput: %.2f (best), %.2f (median)\n",
              best(cat_s) / best(reader_s), median(cat_s) / median(reader_s));
  return 0;
}
