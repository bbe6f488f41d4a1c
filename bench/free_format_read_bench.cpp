// Free-format reading of a stream-reach listing sized file, measured three ways in
// one run: `cat FILE > /dev/null` (what the machine can deliver), a bare loop that
// splits on blanks and converts with std::from_chars (the baseline), and the real
// reader with all its rules, 16 items per read (5 integers, 6 doubles, 5 floats).
//
//   free_format_read_bench [bytes] [file] [rounds]
//
// bytes defaults to 1 GB, file to /tmp/free_format_read_bench.txt, rounds to 5; an
// existing file of the right size is used again. Not run in CI.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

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

// A xorshift generator with a fixed seed, so the same size gives the same file on every run. The
// state must not be zero, since shifts and xors would keep it there.
struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// One real in one of the styles a model writes.
char* put_real(char* p, Rng& rng) {
  // mag runs from 0.00 to 999.99 in steps of 0.01. v adds a sign and a power of ten from -4 to 4,
  // so its size stays below 1e7 and its exponent has two digits.
  double mag = static_cast<double>(rng.next() % 100000) / 100.0;
  double v = (rng.below(2) ? -mag : mag) * std::pow(10.0, rng.below(9) - 4);
  // The draw of 0 to 99 splits into shares: 45 % with four decimals, 20 % with three, 15 % a
  // literal zero, 17 % plain fixed-point and 3 % with 17 digits.
  int style = rng.below(100);
  std::to_chars_result r;
  if (style < 45) {
    r = std::to_chars(p, p + 40, v, std::chars_format::scientific, 4);  // 1.0950E+03
  } else if (style < 65) {
    r = std::to_chars(p, p + 40, v, std::chars_format::scientific, 3);  // -2.555E-01
  } else if (style < 80) {
    std::memcpy(p, "0.000E+00", 9);
    return p + 9;
  } else if (style < 97) {
    // This style prints mag rather than v, so it has neither sign nor scaling and takes at most
    // six characters.
    r = std::to_chars(p, p + 40, mag, std::chars_format::fixed, 2);  // 1000.25
  } else {
    r = std::to_chars(p, p + 40, v, std::chars_format::general, 17);  // 17 digits
  }
  // std::to_chars writes a small e; the file is to carry the capital one.
  for (char* q = p; q < r.ptr; ++q)
    if (*q == 'e') *q = 'E';
  return r.ptr;
}

// Writes whole lines until at least `bytes` are out, so the file may run over by part of a line.
// The size check in main leaves 1024 bytes of room for that.
void generate(const std::string& path, std::uint64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  Rng rng;
  std::vector<char> buf(1 << 20);
  std::uint64_t written = 0;
  while (written < bytes) {
    char* p = buf.data();
    // A line is begun only below this mark and is not checked again while being written. It needs
    // at most 26 + 11 * 25 + 2 = 303 bytes, which the 512 kept free cover.
    char* end = buf.data() + buf.size() - 512;
    while (p < end && written + static_cast<std::uint64_t>(p - buf.data()) < bytes) {
      static const int widths[5] = {4, 5, 5, 6, 6};
      for (int k = 0; k < 5; ++k) {
        char num[16];
        char* e = std::to_chars(num, num + 16, rng.below(k == 0 ? 3 : 5706)).ptr;
        // The numbers have at most four digits, and one digit in the column of width 4, so at
        // least one blank comes before each: 5705 in width 5 gets one. Without it two integers
        // would run together.
        int pad = widths[k] - static_cast<int>(e - num);
        for (int i = 0; i < pad; ++i) *p++ = ' ';
        std::memcpy(p, num, static_cast<std::size_t>(e - num));
        p += e - num;
      }
      for (int k = 0; k < 11; ++k) {
        *p++ = ' ';
        *p++ = ' ';
        p = put_real(p, rng);
      }
      *p++ = '\r';
      *p++ = '\n';
    }
    std::fwrite(buf.data(), 1, static_cast<std::size_t>(p - buf.data()), f);
    written += static_cast<std::uint64_t>(p - buf.data());
  }
  std::fclose(f);
}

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

// The baseline: one pass over 256 KB blocks, values split on blanks and line
// ends, each converted by std::from_chars into its type by its place among the
// 16 values of a line.
Sums baseline(const std::string& path) {
  static constexpr auto separator = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\r'] = t['\n'] = true;
    return t;
  }();
  // Plain char may be signed, and a byte above 127 would then index before the table.
  auto is_sep = [](char c) { return separator[static_cast<unsigned char>(c)]; };
  Sums s;
  int fd = ::open(path.c_str(), O_RDONLY);
  // Room for one full read behind the unfinished token kept from the last block; that token must
  // be no longer than kBlock.
  std::vector<char> buf(kBlock * 2);
  std::size_t have = 0;
  // The place in the line outlives the block, since a block can end in the middle of a line.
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
      // Converting here would split a number: "12" at the end of one block and "34" at the start
      // of the next would count as two values. A last value with no separator after it would be
      // left out, but generated files end in a line end.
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
        // Converted straight to float: going through double could round twice and give a different
        // sum.
        float v = 0;
        std::from_chars(b, p, v);
        s.f += v;
      }
      column = column == 15 ? 0 : column + 1;
      ++values;
    }
    have = static_cast<std::size_t>(end - b);
    // b is the start of the unfinished token, or the end of the data if there is none. The regions
    // may overlap, hence memmove.
    std::memmove(buf.data(), b, have);
  }
  ::close(fd);
  s.lines = values / 16;
  return s;
}

Sums reader(const std::string& path, bool general_only, std::uint64_t& allocations) {
  Sums s;
  int fd = ::open(path.c_str(), O_RDONLY);
  common::Channel ch(16, fd, path, common::Access::ReadOnly, common::RecordKind::Text, false, true);
  std::array<std::int32_t, 5> ints{};
  std::array<double, 6> doubles{};
  std::array<float, 5> floats{};
  // The items are views of the three arrays, in the order of the values on a line. They are built
  // once, and each general read fills the same arrays again.
  const common::ListItem items[] = {common::list_item(std::span<std::int32_t>(ints)),
                                    common::list_item(std::span<double>(doubles)),
                                    common::list_item(std::span<float>(floats))};
  std::uint64_t before = 0;
  while (!ch.at_end(kStatement)) {
    if (general_only)
      common::read_list_general(ch, kStatement, items);
    else
      common::read_free_format(ch, kStatement, std::span<std::int32_t>(ints), std::span<double>(doubles),
                               std::span<float>(floats));
    // The count starts after the first read, so what the channel and that read set up is left out
    // and only the later reads are measured.
    if (s.lines == 0) before = g_allocations.load();
    for (auto v : ints) s.i += v;
    for (auto v : doubles) s.d += v;
    for (auto v : floats) s.f += v;
    ++s.lines;
  }
  allocations = g_allocations.load() - before;
  return s;
}

// Exact comparison of the doubles is meant: equal values added in the same order give identical
// sums. Adding in another order in one of the loops could break the agreement by rounding alone.
bool same(const Sums& a, const Sums& b) { return a.lines == b.lines && a.i == b.i && a.d == b.d && a.f == b.f; }

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : (1ull << 30);
  std::string path = argc > 2 ? argv[2] : "/tmp/free_format_read_bench.txt";
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A missing file sets ec, and the size is then not looked at.
  if (ec || size < bytes || size > bytes + 1024) {
    std::printf("generating %s (%llu bytes)\n", path.c_str(), static_cast<unsigned long long>(bytes));
    generate(path, bytes);
  }
  size = std::filesystem::file_size(path);
  const double mb = static_cast<double>(size) / 1e6;

  std::string cat = "cat '" + path + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;  // warms the page cache

  // Alternating rounds, so that a busy spell of a shared machine falls on all three
  // ways alike; the best and the median of each way are shown.
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<double> t_cat, t_base, t_read;
  Sums b, r;
  std::uint64_t allocations = 0;
  long rss_before = max_rss_kb();
  try {
    for (int round = 0; round < rounds; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      if (std::system(cat.c_str()) != 0) return 1;
      t_cat.push_back(seconds_since(t0));
      t0 = std::chrono::steady_clock::now();
      b = baseline(path);
      t_base.push_back(seconds_since(t0));
      t0 = std::chrono::steady_clock::now();
      r = reader(path, false, allocations);
      t_read.push_back(seconds_since(t0));
    }
  } catch (const common::Fault& f) {
    std::fprintf(stderr, "%s", common::fault_report("bench", f).c_str());
    return 2;
  }
  long rss_after = max_rss_kb();
  std::uint64_t general_allocations = 0;
  auto t0 = std::chrono::steady_clock::now();
  // The general road runs once, outside the rounds, for its time and for a third set of sums to
  // hold against the other two.
  Sums g = reader(path, true, general_allocations);
  double t_general = seconds_since(t0);

  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("file            %.0f MB, %llu lines; %d rounds\n", mb, static_cast<unsigned long long>(r.lines),
              rounds);
  std::printf("                  best s     MB/s  median s     MB/s\n");
  auto row = [&](const char* name, const std::vector<double>& t) {
    std::printf("%-15s %8.3f %8.0f  %8.3f %8.0f\n", name, best(t), mb / best(t), median(t), mb / median(t));
  };
  row("cat", t_cat);
  row("from_chars loop", t_base);
  row("reader", t_read);
  std::printf("general road    %8.3f %8.0f  (the reader without its fast road, one round)\n", t_general,
              mb / t_general);
  std::printf("reader time / baseline time: %.2f best, %.2f median; reader / cat: %.1f best\n",
              best(t_read) / best(t_base), median(t_read) / median(t_base), best(t_read) / best(t_cat));
  std::printf("allocations during the reads after the first: %llu (general road %llu); max RSS %ld KB "
              "at the start, %ld KB at the end\n",
              static_cast<unsigned long long>(allocations), static_cast<unsigned long long>(general_allocations),
              rss_before, rss_after);
  // b and r hold the sums of the last round. A difference also makes the exit status 1, so a
  // script can notice it without reading the output.
  bool agree = same(b, r) && same(b, g);
  std::printf("sums %s\n", agree ? "agree" : "DIFFER");
  return agree ? 0 : 1;
}
