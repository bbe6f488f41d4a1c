// Pelmark over a generated case (budget switch on, five hydrograph points) against
// the least work the same data needs: cat of its binary files plus one pass of
// std::from_chars over its stream-reach listing. Also the run's peak resident
// memory.
//
//   pelmark_bench [--dir DIR] [--first-year Y] [--last-year Y] [--repeats N] [--compare EXE]
//
// DIR defaults to /tmp/pelmark_bench and is filled by make_example when it does not
// hold a case for the years asked for (default 1939 to 2007, the full model run:
// about 14 million reach lines and 9.5 GB of binary records). Everything is read
// once before the timings so that every run finds its files in the page cache.
// With --compare, another build of Pelmark (say, the one before a change) runs in
// every repeat too, the two taking turns at going first, so that both meet the
// same machine load; its output files must equal this build's byte for byte.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

namespace {

namespace fs = std::filesystem;

constexpr int kReaches = 5705;
const char* const kBinaryFiles[] = {"case1.hds", "case1.wbd", "case1.rbd", "case1.ebd", "case1.cbb"};
const char* const kOutputFiles[] = {"bench_console.txt", "case1.hdo", "case1.bgt"};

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
  const std::string cmd = std::string(SUITE_EXE_DIR) + "/make_example '" + dir.string() +
                          "' --only results --first-year " + std::to_string(first_year) +
                          " --last-year " + std::to_string(last_year) + " --points 5";
  std::printf("generating: %s\n", cmd.c_str());
  std::fflush(stdout);
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "make_example failed\n");
    std::exit(1);
  }
  std::ofstream(dir / "bench_years.txt") << stamp;
}

double time_cat(const fs::path& dir) {
  std::string cmd = "cd '" + dir.string() + "' && cat";
  for (const char* f : kBinaryFiles) cmd += std::string(" ") + f;
  cmd += " > /dev/null";
  auto t0 = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "cat failed\n");
    std::exit(1);
  }
  return seconds_since(t0);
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

struct RunResult {
  double seconds;
  long max_rss_kib;
  int status;
};

RunResult time_pelmark(const fs::path& dir, const std::string& exe) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    int out = ::open((dir / "bench_console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    char* argv[] = {const_cast<char*>("Pelmark"), const_cast<char*>("results.par"), nullptr};
    ::execv(exe.c_str(), argv);
    ::_exit(127);
  }
  int wstatus = 0;
  struct rusage usage {};
  while (::wait4(pid, &wstatus, 0, &usage) < 0) {
  }
  RunResult r;
  r.seconds = seconds_since(t0);
  r.max_rss_kib = usage.ru_maxrss;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = "/tmp/pelmark_bench";
  int first_year = 1939, last_year = 2007, repeats = 3;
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

  std::uintmax_t binary_bytes = 0;
  for (const char* f : kBinaryFiles) binary_bytes += fs::file_size(dir / f);
  const std::uintmax_t listing_bytes = fs::file_size(dir / "case1.sbd");

  // Into the page cache.
  double checksum = 0;
  long lines = 0;
  time_cat(dir);
  time_from_chars(dir / "case1.sbd", checksum, lines);

  std::vector<double> cat_s, parse_s, run_s, compare_s;
  long max_rss = 0, compare_rss = 0;
  bool outputs_agree = true;
  for (int i = 0; i < repeats; ++i) {
    cat_s.push_back(time_cat(dir));
    parse_s.push_back(time_from_chars(dir / "case1.sbd", checksum, lines));
    // With a compared build the two take turns at going first.
    const bool compare_first = !compare.empty() && i % 2 == 1;
    std::vector<std::string> outputs;
    auto run = [&](const std::string& program, std::vector<double>& seconds, long& rss) {
      RunResult r = time_pelmark(dir, program);
      if (r.status != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", program.c_str(), r.status);
        std::exit(1);
      }
      seconds.push_back(r.seconds);
      rss = std::max(rss, r.max_rss_kib);
      std::vector<std::string> now;
      for (const char* f : kOutputFiles) now.push_back(read_text(dir / f));
      if (!outputs.empty() && now != outputs) outputs_agree = false;
      outputs = std::move(now);
    };
    if (compare_first) run(compare, compare_s, compare_rss);
    run(exe, run_s, max_rss);
    if (!compare.empty() && !compare_first) run(compare, compare_s, compare_rss);
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double baseline = best(cat_s) + best(parse_s);
  const double baseline_median = median(cat_s) + median(parse_s);
  std::printf("case: %s, years %d-%d, %.2f GB binary, %.2f GB listing (%ld lines), checksum %.6g\n",
              dir.c_str(), first_year, last_year, binary_bytes / 1e9, listing_bytes / 1e9, lines,
              checksum);
  std::printf("%-44s %10s %10s\n", "", "best s", "median s");
  std::printf("%-44s %10.3f %10.3f\n", "cat of the binary files > /dev/null", best(cat_s), median(cat_s));
  std::printf("%-44s %10.3f %10.3f\n", "from_chars pass over the listing", best(parse_s), median(parse_s));
  std::printf("%-44s %10.3f %10.3f\n", "baseline (sum)", baseline, baseline_median);
  std::printf("%-44s %10.3f %10.3f\n", "Pelmark", best(run_s), median(run_s));
  std::printf("Pelmark / baseline: %.2f best, %.2f median (target at most 1.3)\n", best(run_s) / baseline,
              median(run_s) / baseline_median);
  std::printf("Pelmark peak resident memory: %.1f MiB (target under 64)\n", max_rss / 1024.0);
  // On a shared machine a busy spell can last several runs; the runs of one repeat
  // follow each other closely, so the ratio within each repeat says more than a
  // ratio of two bests taken at different moments.
  std::vector<double> within, compare_within;
  std::printf("each repeat: cat s, from_chars s, Pelmark s, Pelmark / baseline%s\n",
              compare.empty() ? "" : ", compared build s, compared build / baseline");
  for (std::size_t i = 0; i < run_s.size(); ++i) {
    const double b = cat_s[i] + parse_s[i];
    within.push_back(run_s[i] / b);
    std::printf("  %2zu: %7.3f %7.3f %7.3f %5.2f", i + 1, cat_s[i], parse_s[i], run_s[i], within.back());
    if (!compare.empty()) {
      compare_within.push_back(compare_s[i] / b);
      std::printf("  %7.3f %5.2f", compare_s[i], compare_within.back());
    }
    std::printf("\n");
  }
  std::printf("Pelmark / baseline within a repeat: %.2f best, %.2f median\n", best(within), median(within));
  if (!compare.empty()) {
    std::printf("%-44s %10.3f %10.3f\n", compare.c_str(), best(compare_s), median(compare_s));
    std::printf("compared build / baseline: %.2f best, %.2f median; peak resident memory %.1f MiB\n",
                best(compare_s) / baseline, median(compare_s) / baseline_median, compare_rss / 1024.0);
    std::printf("compared build / baseline within a repeat: %.2f best, %.2f median\n", best(compare_within),
                median(compare_within));
    std::printf("outputs of the two builds %s\n", outputs_agree ? "agree" : "DIFFER");
    if (!outputs_agree) return 1;
  }
  return 0;
}
