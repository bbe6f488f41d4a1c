// Free-format reading of a stream-reach listing sized file, measured in one run,
// the ways taking turns round by round:
// - `cat FILE > /dev/null`: what the machine can deliver;
// - the token loop: splits each line on blanks, then converts each token with
//   std::from_chars;
// - the one-pass loop: skips the blanks and converts each value where it stands
//   with std::from_chars, then passes over the rest of the line;
// - the reader with all its rules, one read per line of 16 items as the reach
//   listing reads them (5 integers, 6 doubles, 5 single-precision values that are
//   checked and not kept), and once more with the five values kept.
//
//   free_format_read_bench [bytes] [file] [rounds] [--only WAY]
//
// bytes defaults to 1 GB, file to /tmp/free_format_read_bench.txt, rounds to 5; an
// existing file of the right size is used again. With --only, one pass of one way
// (token, one-pass, reader, reader-kept or general) and nothing else, so that
// `valgrind --tool=callgrind` counts that way's instructions alone. Not run in
// CI.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/fixtures.h"
#include "bench/support/stats.h"
#include "common/channel.h"
#include "common/fault.h"
#include "common/free_format_reader.h"

namespace {

// Constant initialization makes the counter usable by allocations that run before main.
std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// Counts every allocation, to show that the reads make none.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // Relaxed order is enough, because the count guards no other data. The default array form of new
  // calls this function, so vectors and arrays are counted alike.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kStatement = 1;
constexpr std::size_t kBlock = 256 * 1024;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ru_maxrss is the peak of the whole process, in kilobytes on Linux, and does not go down. Growth
// between two calls therefore shows memory needed on top of the earlier peak.
long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// One sum per item type, so that an item converted wrongly or put in the wrong group shows up when
// two ways of reading are compared.
struct Sums {
  std::int64_t i = 0;
  double d = 0;
  double f = 0;
  std::uint64_t lines = 0;
};

// The token loop: one pass over 256 KB blocks, values split on blanks and line
// ends, each converted by std::from_chars into its type by its place among the
// 16 values of a line.
Sums token_loop(const std::string& path) {
  static constexpr auto separator = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\r'] = t['\n'] = true;
    return t;
  }();
  auto is_sep = [](char c) { return separator[static_cast<unsigned char>(c)]; };
  Sums s;
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buf(kBlock * 2);
  std::size_t have = 0;
  int column = 0;
  std::uint64_t values = 0;
  for (;;) {
    ssize_t got = ::read(fd, buf.data() + have, kBlock);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
    const char* p = buf.data();
    const char* end = buf.data() + have;
    const char* b;
    for (;;) {
      while (p < end && is_sep(*p)) ++p;
      b = p;
      while (p < end && !is_sep(*p)) ++p;
      if (p == end) break;  // the token may go on in the next block
      if (column < 5) {
        std::int32_t v = 0;
        std::from_chars(b, p, v);
        s.i += v;
      } else if (column < 11) {
        double v = 0;
        std::from_chars(b, p, v);
        s.d += v;
      } else {
        float v = 0;
        std::from_chars(b, p, v);
        s.f += v;
      }
      column = column == 15 ? 0 : column + 1;
      ++values;
    }
    have = static_cast<std::size_t>(end - b);
    std::memmove(buf.data(), b, have);
  }
  ::close(fd);
  s.lines = values / 16;
  return s;
}

// The one-pass loop: each line's 16 values converted where they stand, as the
// reader's fast road takes them, with nothing else.
Sums one_pass_loop(const std::string& path) {
  Sums s;
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buf(kBlock * 2);
  std::size_t kept = 0;
  for (;;) {
    ssize_t got = ::read(fd, buf.data() + kept, kBlock);
    if (got <= 0) break;
    const char* p = buf.data();
    const char* lim = buf.data() + kept + static_cast<std::size_t>(got);
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(lim - p)));
      if (nl == nullptr) break;  // the line goes on in the next block
      for (int v = 0; v < 16; ++v) {
        while (*p == ' ' || *p == '\t') ++p;
        if (v < 5) {
          std::int32_t x = 0;
          p = std::from_chars(p, nl, x).ptr;
          s.i += x;
        } else if (v < 11) {
          double x = 0;
          p = std::from_chars(p, nl, x).ptr;
          s.d += x;
        } else {
          float x = 0;
          p = std::from_chars(p, nl, x).ptr;
          s.f += x;
        }
      }
      ++s.lines;
      p = nl + 1;
    }
    kept = static_cast<std::size_t>(lim - p);
    std::memmove(buf.data(), p, kept);
  }
  ::close(fd);
  return s;
}

enum class Road { Usual, UsualKept, General };

Sums reader(const std::string& path, Road road, std::uint64_t& allocations) {
  Sums s;
  int fd = ::open(path.c_str(), O_RDONLY);
  common::Channel ch(16, fd, path, common::Access::ReadOnly, common::RecordKind::Text, false, true);
  std::array<std::int32_t, 5> ints{};
  std::array<double, 6> doubles{};
  std::array<float, 5> floats{};
  const common::ItemRef kept[] = {common::ItemRef(std::span<std::int32_t>(ints)),
                                   common::ItemRef(std::span<double>(doubles)),
                                   common::ItemRef(std::span<float>(floats))};
  std::uint64_t before = 0;
  while (!ch.input().at_end()) {
    switch (road) {
      case Road::Usual:  // as the reach listing reads its lines
        common::read_free_format(ch, kStatement, std::span<std::int32_t>(ints), std::span<double>(doubles),
                                 common::ItemRef::checked_floats(5));
        break;
      case Road::UsualKept: common::read_list(ch, kStatement, kept); break;
      case Road::General: common::read_list_general(ch, kStatement, kept); break;
    }
    if (s.lines == 0) before = g_allocations.load();
    for (auto v : ints) s.i += v;
    for (auto v : doubles) s.d += v;
    for (auto v : floats) s.f += v;
    ++s.lines;
  }
  allocations = g_allocations.load() - before;
  return s;
}

// The five values that the listing's reads check and do not keep count in no sum.
bool same(const Sums& a, const Sums& b, bool floats) {
  return a.lines == b.lines && a.i == b.i && a.d == b.d && (!floats || a.f == b.f);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--only" && i + 1 < argc)
      only = argv[++i];
    else
      args.emplace_back(argv[i]);
  }
  std::uint64_t bytes = args.size() > 0 ? std::strtoull(args[0].c_str(), nullptr, 10) : (1ull << 30);
  std::string path = args.size() > 1 ? args[1] : "/tmp/free_format_read_bench.txt";
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size < bytes || size > bytes + 1024) {
    std::printf("generating %s (%llu bytes)\n", path.c_str(), static_cast<unsigned long long>(bytes));
    bench_support::write_listing_lines(path, bytes, bench_support::Reals::model_styles);
  }
  size = std::filesystem::file_size(path);
  const double mb = static_cast<double>(size) / 1e6;

  if (!only.empty()) {
    std::uint64_t allocations = 0;
    Sums r;
    try {
      if (only == "token") r = token_loop(path);
      else if (only == "one-pass") r = one_pass_loop(path);
      else if (only == "reader") r = reader(path, Road::Usual, allocations);
      else if (only == "reader-kept") r = reader(path, Road::UsualKept, allocations);
      else if (only == "general") r = reader(path, Road::General, allocations);
      else {
        std::fprintf(stderr, "--only takes token, one-pass, reader, reader-kept or general\n");
        return 1;
      }
    } catch (const common::Fault& f) {
      std::fprintf(stderr, "%s", common::fault_report("bench", f).c_str());
      return 2;
    }
    std::printf("%s: %llu lines, %llu values\n", only.c_str(), static_cast<unsigned long long>(r.lines),
                static_cast<unsigned long long>(r.lines * 16));
    return 0;
  }

  std::string cat = "cat '" + path + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;  // warms the page cache

  // Alternating rounds, so that a busy spell of a shared machine falls on every
  // way alike; the best and the median of each way are shown, and the ratios
  // within each round.
  const int rounds = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 5;
  std::vector<double> t_cat, t_token, t_one, t_read, t_kept;
  Sums b, o, r, k;
  std::uint64_t allocations = 0, kept_allocations = 0;
  long rss_before = max_rss_kb();
  auto timed = [](std::vector<double>& t, auto&& run) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    t.push_back(seconds_since(t0));
  };
  try {
    for (int round = 0; round < rounds; ++round) {
      timed(t_cat, [&] {
        if (std::system(cat.c_str()) != 0) std::exit(1);
      });
      timed(t_token, [&] { b = token_loop(path); });
      timed(t_one, [&] { o = one_pass_loop(path); });
      timed(t_read, [&] { r = reader(path, Road::Usual, allocations); });
      timed(t_kept, [&] { k = reader(path, Road::UsualKept, kept_allocations); });
    }
  } catch (const common::Fault& f) {
    std::fprintf(stderr, "%s", common::fault_report("bench", f).c_str());
    return 2;
  }
  long rss_after = max_rss_kb();
  std::uint64_t general_allocations = 0;
  auto t0 = std::chrono::steady_clock::now();
  Sums g = reader(path, Road::General, general_allocations);
  double t_general = seconds_since(t0);

  using bench_support::best;
  using bench_support::median;
  std::printf("file            %.0f MB, %llu lines; %d rounds\n", mb, static_cast<unsigned long long>(r.lines),
              rounds);
  std::printf("                  best s     MB/s  median s     MB/s\n");
  auto row = [&](const char* name, const std::vector<double>& t) {
    std::printf("%-15s %8.3f %8.0f  %8.3f %8.0f\n", name, best(t), mb / best(t), median(t), mb / median(t));
  };
  row("cat", t_cat);
  row("token loop", t_token);
  row("one-pass loop", t_one);
  row("reader", t_read);
  row("reader, kept", t_kept);
  std::printf("general road    %8.3f %8.0f  (the reader without its fast road, floats kept, one round)\n",
              t_general, mb / t_general);
  auto ratio = [&](const char* what, const std::vector<double>& t, const std::vector<double>& base) {
    std::vector<double> w;
    for (std::size_t i = 0; i < t.size(); ++i) w.push_back(t[i] / base[i]);
    std::printf("%-36s %6.2f best, %6.2f median within a round\n", what, best(w), median(w));
  };
  ratio("reader / one-pass loop:", t_read, t_one);
  ratio("reader / token loop:", t_read, t_token);
  ratio("reader, floats kept / one-pass loop:", t_kept, t_one);
  ratio("reader / cat:", t_read, t_cat);
  std::printf("allocations during the reads after the first: %llu (floats kept %llu, general road %llu); max RSS "
              "%ld KB at the start, %ld KB at the end\n",
              static_cast<unsigned long long>(allocations), static_cast<unsigned long long>(kept_allocations),
              static_cast<unsigned long long>(general_allocations), rss_before, rss_after);
  bool agree = same(b, o, true) && same(b, r, false) && same(b, k, true) && same(b, g, true);
  std::printf("sums %s\n", agree ? "agree" : "DIFFER");
  return agree ? 0 : 1;
}
