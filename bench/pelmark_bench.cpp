// Pelmark over a generated case against the least work the same data needs, in
// two runs per repeat:
// - the whole run (budget switch on, five hydrograph points) against cat of its
//   five binary files plus one pass of std::from_chars over its stream-reach
//   listing;
// - the listing read alone (budget switch off, no points: Pelmark then reads the
//   listing and nothing else) against that one pass, and against cat of the
//   listing.
// The one pass skips the 8 header lines of each step, skips the blanks of each
// reach line and converts its 16 values where they stand (5 integers, 6 doubles,
// 5 single-precision values). Also the whole run's peak resident memory.
//
//   pelmark_bench [--dir DIR] [--first-year Y] [--last-year Y] [--repeats N] [--compare EXE]
//
// DIR defaults to /tmp/pelmark_bench and receives an example case when it does not
// hold a case for the years asked for (default 1939 to 2007, the full model run:
// about 14 million reach lines and 9.5 GB of binary records). Everything is read
// once before the timings so that every run finds its files in the page cache.
// With --compare, another build of Pelmark (say, the one before a change) runs in
// every repeat too (both runs), the two taking turns at going first, so that both
// meet the same machine load; its output files must equal this build's byte for
// byte.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/child_run.h"
#include "bench/support/fixtures.h"
#include "bench/support/stats.h"
#include "common/model_facts.h"

namespace {

namespace fs = std::filesystem;

using common::kReaches;
const char* const kBinaryFiles[] = {"case1.hds", "case1.wbd", "case1.rbd", "case1.ebd", "case1.cbb"};
const char* const kListing = "case1.sbd";
// The whole run and the listing read alone: parameter file and output files.
const char* const kWholeOutputs[] = {"bench_console.txt", "case1.hdo", "case1.bgt"};
const char* const kListingOutputs[] = {"bench_listing_console.txt"};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void prepare_case(const fs::path& dir, int first_year, int last_year) {
  const std::string stamp = std::to_string(first_year) + " " + std::to_string(last_year) + "\n";
  if (fs::exists(dir / "results.par") && read_text(dir / "bench_years.txt") == stamp) return;
  bench_support::write_example_study(
      {.dir = dir, .results = true, .first_year = first_year, .last_year = last_year, .points = 5});
  std::ofstream(dir / "bench_years.txt") << stamp;
}

// The parameter file of the listing read alone: the case's own, with the budget
// switch off and no hydrograph points.
void write_listing_parameters(const fs::path& dir, int first_year, int last_year) {
  std::ofstream(dir / "bench_listing.par") << "case1\nno budget\nzones.dat\n"
                                           << first_year << " " << last_year << "\n0\n";
}

double time_cat(const fs::path& dir, const std::vector<const char*>& files) {
  std::vector<std::string> argv{"cat"};
  argv.insert(argv.end(), files.begin(), files.end());
  const bench_support::ChildRun r = bench_support::run_command(dir, argv);
  if (r.status != 0) {
    std::fprintf(stderr, "cat failed\n");
    std::exit(1);
  }
  return r.seconds;
}

// One forward pass over the listing: 8 header lines skipped per step, then each
// reach line's 16 values converted with std::from_chars (5 integers, 6 doubles, 5
// single-precision values). Returns the seconds; the checksum keeps the values used.
double time_from_chars(const fs::path& listing, double& checksum, long& lines_read) {
  auto t0 = std::chrono::steady_clock::now();
  int fd = ::open(listing.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(listing.c_str());
    std::exit(1);
  }
  std::vector<char> buf(1 << 20);
  std::size_t kept = 0;
  long line_in_step = 0;
  double sum = 0;
  long lines = 0;
  for (;;) {
    ssize_t got = ::read(fd, buf.data() + kept, buf.size() - kept);
    if (got < 0) {
      std::perror("read");
      std::exit(1);
    }
    const std::size_t end = kept + static_cast<std::size_t>(got);
    const char* p = buf.data();
    const char* lim = buf.data() + end;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(lim - p)));
      if (nl == nullptr) {
        if (got == 0 && p < lim) nl = lim;  // a last line without a line feed
        else break;
      }
      if (line_in_step >= 8) {
        const char* q = p;
        for (int v = 0; v < 16; ++v) {
          while (q < nl && (*q == ' ' || *q == '\t')) ++q;
          if (v < 5) {
            int i = 0;
            q = std::from_chars(q, nl, i).ptr;
            sum += i;
          } else if (v < 11) {
            double d = 0;
            q = std::from_chars(q, nl, d).ptr;
            sum += d;
          } else {
            float f = 0;
            q = std::from_chars(q, nl, f).ptr;
            sum += f;
          }
        }
      }
      ++lines;
      if (++line_in_step == 8 + kReaches) line_in_step = 0;
      p = nl + 1;
      if (nl == lim) break;
    }
    if (got == 0) break;
    kept = static_cast<std::size_t>(lim - p < 0 ? 0 : lim - p);
    std::memmove(buf.data(), p, kept);
    if (kept == buf.size()) buf.resize(buf.size() * 2);
  }
  ::close(fd);
  checksum += sum;
  lines_read = lines;
  return seconds_since(t0);
}

using RunResult = bench_support::ChildRun;

RunResult time_pelmark(const fs::path& dir, const std::string& exe, const char* parameters,
                       const char* console) {
  return bench_support::run_command(dir, {exe, parameters}, dir / console);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = "/tmp/pelmark_bench";
  int first_year = 1939, last_year = 2007, repeats = 5;
  const std::string exe = std::string(SUITE_EXE_DIR) + "/Pelmark";
  std::string compare;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--dir") dir = argv[i + 1];
    else if (opt == "--first-year") first_year = std::atoi(argv[i + 1]);
    else if (opt == "--last-year") last_year = std::atoi(argv[i + 1]);
    else if (opt == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));
    else if (opt == "--compare") compare = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--first-year Y] [--last-year Y] [--repeats N] [--compare EXE]\n",
                   argv[0]);
      return 1;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s [--dir DIR] [--first-year Y] [--last-year Y] [--repeats N] [--compare EXE]\n",
                 argv[0]);
    return 1;
  }
  prepare_case(dir, first_year, last_year);
  write_listing_parameters(dir, first_year, last_year);
  const std::vector<const char*> binaries(std::begin(kBinaryFiles), std::end(kBinaryFiles));
  const std::vector<const char*> listing_only{kListing};

  std::uintmax_t binary_bytes = 0;
  for (const char* f : kBinaryFiles) binary_bytes += fs::file_size(dir / f);
  const std::uintmax_t listing_bytes = fs::file_size(dir / kListing);

  // Into the page cache.
  double checksum = 0;
  long lines = 0;
  time_cat(dir, binaries);
  time_from_chars(dir / kListing, checksum, lines);

  // One kind of Pelmark run: its parameter file and outputs, and for this build and
  // the compared one the seconds of each repeat.
  struct Runs {
    const char* parameters;
    const char* console;
    std::vector<const char*> outputs;
    std::vector<double> seconds, compare_seconds;
    long rss = 0, compare_rss = 0;
  };
  Runs whole{"results.par", kWholeOutputs[0], {std::begin(kWholeOutputs), std::end(kWholeOutputs)}, {}, {}};
  Runs listing{"bench_listing.par", kListingOutputs[0], {std::begin(kListingOutputs), std::end(kListingOutputs)},
               {}, {}};
  std::vector<double> cat_s, cat_listing_s, parse_s;
  bool outputs_agree = true;
  auto run_both = [&](Runs& r, bool compare_first) {
    std::vector<std::string> outputs;
    auto run = [&](const std::string& program, std::vector<double>& seconds, long& rss) {
      RunResult res = time_pelmark(dir, program, r.parameters, r.console);
      if (res.status != 0) {
        std::fprintf(stderr, "%s %s ended with status %d\n", program.c_str(), r.parameters, res.status);
        std::exit(1);
      }
      seconds.push_back(res.seconds);
      rss = std::max(rss, res.max_rss_kib);
      std::vector<std::string> now;
      for (const char* f : r.outputs) now.push_back(read_text(dir / f));
      if (!outputs.empty() && now != outputs) outputs_agree = false;
      outputs = std::move(now);
    };
    if (compare_first) run(compare, r.compare_seconds, r.compare_rss);
    run(exe, r.seconds, r.rss);
    if (!compare.empty() && !compare_first) run(compare, r.compare_seconds, r.compare_rss);
  };
  for (int i = 0; i < repeats; ++i) {
    cat_s.push_back(time_cat(dir, binaries));
    cat_listing_s.push_back(time_cat(dir, listing_only));
    parse_s.push_back(time_from_chars(dir / kListing, checksum, lines));
    // With a compared build the two take turns at going first.
    const bool compare_first = !compare.empty() && i % 2 == 1;
    run_both(whole, compare_first);
    run_both(listing, compare_first);
  }
  using bench_support::best;
  using bench_support::median;
  // On a shared machine a busy spell can last several runs; the runs of one repeat
  // follow each other closely, so the ratio within each repeat says more than a
  // ratio of two bests taken at different moments.
  auto within = [&](const std::vector<double>& t, auto baseline_of) {
    std::vector<double> r;
    for (std::size_t i = 0; i < t.size(); ++i) r.push_back(t[i] / baseline_of(i));
    return r;
  };
  auto whole_baseline = [&](std::size_t i) { return cat_s[i] + parse_s[i]; };
  auto parse_baseline = [&](std::size_t i) { return parse_s[i]; };
  auto cat_listing_baseline = [&](std::size_t i) { return cat_listing_s[i]; };

  std::printf("case: %s, years %d-%d, %.2f GB binary, %.2f GB listing (%ld lines), checksum %.6g; %d repeats\n",
              dir.c_str(), first_year, last_year, binary_bytes / 1e9, listing_bytes / 1e9, lines, checksum,
              repeats);
  std::printf("%-46s %10s %10s\n", "", "best s", "median s");
  auto row = [&](const std::string& name, const std::vector<double>& t) {
    std::printf("%-46s %10.3f %10.3f\n", name.c_str(), best(t), median(t));
  };
  row("cat of the binary files > /dev/null", cat_s);
  row("cat of the listing > /dev/null", cat_listing_s);
  row("from_chars pass over the listing", parse_s);
  row("Pelmark, budget and five points", whole.seconds);
  row("Pelmark, listing read alone", listing.seconds);
  if (!compare.empty()) {
    row("compared build, budget and five points", whole.compare_seconds);
    row("compared build, listing read alone", listing.compare_seconds);
  }
  auto ratio = [&](const char* what, const std::vector<double>& t, auto baseline_of, const char* target) {
    std::vector<double> w = within(t, baseline_of);
    std::printf("%-58s %5.2f best, %5.2f median within a repeat%s\n", what, best(w), median(w), target);
  };
  std::printf("each repeat: cat s, cat listing s, from_chars s, Pelmark s, listing read s%s\n",
              compare.empty() ? "" : ", compared build s (both runs)");
  for (std::size_t i = 0; i < whole.seconds.size(); ++i) {
    std::printf("  %2zu: %7.3f %7.3f %7.3f %7.3f %7.3f", i + 1, cat_s[i], cat_listing_s[i], parse_s[i],
                whole.seconds[i], listing.seconds[i]);
    if (!compare.empty()) std::printf("  %7.3f %7.3f", whole.compare_seconds[i], listing.compare_seconds[i]);
    std::printf("\n");
  }
  ratio("Pelmark / (cat + from_chars pass):", whole.seconds, whole_baseline, " (target at most 1.05)");
  ratio("listing read / from_chars pass:", listing.seconds, parse_baseline, " (target at most 0.70)");
  ratio("listing read / cat of the listing:", listing.seconds, cat_listing_baseline, "");
  std::printf("Pelmark peak resident memory: %.1f MiB (target under 64)\n", whole.rss / 1024.0);
  if (!compare.empty()) {
    ratio("compared build / (cat + from_chars pass):", whole.compare_seconds, whole_baseline, "");
    ratio("compared build, listing read / from_chars pass:", listing.compare_seconds, parse_baseline, "");
    ratio("compared build, listing read / cat of the listing:", listing.compare_seconds, cat_listing_baseline, "");
    std::printf("compared build peak resident memory %.1f MiB\n", whole.compare_rss / 1024.0);
    std::printf("outputs of the two builds %s\n", outputs_agree ? "agree" : "DIFFER");
    if (!outputs_agree) return 1;
  }
  return 0;
}
