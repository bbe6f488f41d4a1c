// Ostrelly on a full-size well study (817 periods of 20,000 wells, about 16
// million well records), timed in the same run against a bare pipeline that does
// the least work the same data needs: one pass over the model well list with
// std::from_chars, one "(3I4,ES14.6)"-shaped line per well with std::to_chars.
// Also the peak resident memory of Ostrelly on the full study and on a small one.
//
//   ostrelly_bench [dir] [--wells N] [--small N] [--repeat R]
//
// The ratio is the median over R pairs of runs made back to back.
//
// dir (default /tmp/ostrelly_bench) receives the studies: example studies of
// --wells and of --small wells a period (default 20,000 and 2,000). Not run in CI.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/child_run.h"
#include "bench/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

using Measure = bench_support::ChildRun;

Measure run_program(const fs::path& exe, const fs::path& dir, const char* parameter_file) {
  return bench_support::run_command(dir, {exe.string(), parameter_file});
}

// ---- The bare pipeline.

class LineReader {
 public:
  explicit LineReader(const char* path) : fd_(::open(path, O_RDONLY)), buf_(1 << 20) {}
  ~LineReader() { ::close(fd_); }
  bool ok() const { return fd_ >= 0; }
  // The next line without its line end; false at the end of the file.
  bool next(const char*& b, const char*& e) {
    // Unread bytes lie in [pos_, lim_). The pointers handed out point into buf_ and hold until the
    // next call, which may move or overwrite the bytes.
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(buf_.data() + pos_, '\n', lim_ - pos_));
      if (nl != nullptr) {
        b = buf_.data() + pos_;
        e = nl;
        pos_ = static_cast<std::size_t>(nl - buf_.data()) + 1;
        if (e > b && e[-1] == '\r') --e;
        return true;
      }
      // No line end among the unread bytes: the partial line moves to the front, so that the read
      // appends its rest behind it.
      std::memmove(buf_.data(), buf_.data() + pos_, lim_ - pos_);
      lim_ -= pos_;
      pos_ = 0;
      ssize_t got = ::read(fd_, buf_.data() + lim_, buf_.size() - lim_);
      if (got <= 0) {
        // Leftover bytes at the end form a last line without a line feed. Setting pos_ to lim_
        // empties the buffer, so the following call finds lim_ at 0 and returns false.
        if (lim_ == 0) return false;
        b = buf_.data();
        e = b + lim_;
        pos_ = lim_;
        return true;
      }
      lim_ += static_cast<std::size_t>(got);
    }
  }

 private:
  int fd_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t lim_ = 0;
};

const char* skip_blanks(const char* p, const char* e) {
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

template <class T>
const char* number(const char* p, const char* e, T& v) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
  // When no number follows, v keeps the value the caller gave it.
  p = skip_blanks(p, e);
  if (p < e && *p == '+') ++p;
  return std::from_chars(p, e, v).ptr;
}

// Fills exactly four characters, right-justified, as a Fortran I4 field: 42 becomes two blanks and
// 42, while 12345 becomes four asterisks.
void put_int4(char* out, int v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  if (n > 4) {
    std::memset(out, '*', 4);
    return;
  }
  std::memset(out, ' ', 4 - n);
  std::memcpy(out + 4 - n, buf, n);
}

// 14 characters: d.ddddddE+dd, right-justified.
void put_es14_6(char* out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
  std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  // to_chars writes e+05; the field wants E+05.
  for (std::size_t i = 0; i < n; ++i)
    if (buf[i] == 'e') buf[i] = 'E';
  // A finite value never exceeds 14 characters, so the subtraction cannot wrap: -1234.5 gives
  // -1.234500E+03, 13 characters and one blank, and a negative value with a three-digit exponent
  // fills the field.
  std::memset(out, ' ', 14 - n);
  std::memcpy(out + 14 - n, buf, n);
}

// Runs in the study's directory. The result becomes the child's exit status: 1 when a file does
// not open, 2 when the list ends before 817 periods.
int bare_pipeline(int mxwell) {
  LineReader in("model.wel");
  FILE* out = std::fopen("bare.wel", "wb");
  if (!in.ok() || out == nullptr) return 1;
  std::vector<char> obuf(1 << 20);
  std::size_t used = 0;
  auto well_line = [&](const char* b, const char* e) {
    int layer = 0, row = 0, col = 0;
    double q = 0;
    const char* p = number(b, e, layer);
    p = number(p, e, row);
    p = number(p, e, col);
    number(p, e, q);
    // A line takes 4 + 4 + 4 + 14 + 2 = 28 bytes; flushing when fewer than 32 are free keeps the
    // writes below inside obuf.
    if (used + 32 > obuf.size()) {
      std::fwrite(obuf.data(), 1, used, out);
      used = 0;
    }
    char* o = obuf.data() + used;
    put_int4(o, layer);
    put_int4(o + 4, row);
    put_int4(o + 8, col);
    put_es14_6(o + 12, q);
    o[26] = '\r';
    o[27] = '\n';
    used += 28;
  };
  const char* b = nullptr;
  const char* e = nullptr;
  // Order matters here: four heading lines, then mxwell well lines, then the periods. A wrong
  // mxwell would shift every count line after it.
  for (int i = 0; i < 4; ++i) in.next(b, e);
  for (int i = 0; i < mxwell; ++i) {
    in.next(b, e);
    well_line(b, e);
  }
  for (int isp = 1; isp <= 817; ++isp) {
    if (!in.next(b, e)) return 2;
    int itmp = 0;
    // Reads the period's well count and ignores the rest of the line. A zero count goes straight
    // to the trailing line.
    number(b, e, itmp);
    for (int n = 0; n < itmp; ++n) {
      in.next(b, e);
      well_line(b, e);
    }
    in.next(b, e);  // trailing line
  }
  std::fwrite(obuf.data(), 1, used, out);
  std::fclose(out);
  return 0;
}

int mxwell_of(const fs::path& parameter_file) {
  FILE* f = std::fopen(parameter_file.c_str(), "r");
  if (f == nullptr) return 0;
  char line[512];
  int mxwell = 0;
  // Each line overwrites the last, so the sixth line's number remains; the file names before it do
  // not matter. A file that cannot be opened gives 0.
  for (int i = 0; i < 6 && std::fgets(line, sizeof line, f); ++i) mxwell = std::atoi(line);
  std::fclose(f);
  return mxwell;
}

void make_study(const fs::path& dir, int wells) {
  if (fs::exists(dir / "wells.par")) return;
  bench_support::write_example_study({.dir = dir, .wells = true, .wells_per_period = wells});
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = "/tmp/ostrelly_bench";
  int wells = 20000;
  int small = 2000;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--wells" && i + 1 < argc) wells = std::atoi(argv[++i]);
    else if (a == "--small" && i + 1 < argc) small = std::atoi(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeat = std::atoi(argv[++i]);
    else dir = a;
  }
  const fs::path full = dir / ("wells" + std::to_string(wells));
  const fs::path little = dir / ("wells" + std::to_string(small));
  make_study(full, wells);
  make_study(little, small);
  const fs::path exe = fs::path(SUITE_EXE_DIR) / "Ostrelly";
  const int mxwell = mxwell_of(full / "wells.par");
  const double input_mb = static_cast<double>(fs::file_size(full / "model.wel")) / 1e6;

  // Pairs of runs back to back, so that both sides of a ratio meet the same load.
  Measure best_bare, best_ostrelly;
  best_bare.seconds = best_ostrelly.seconds = 1e30;
  std::vector<double> wall_ratios, cpu_ratios;
  for (int r = 0; r < repeat; ++r) {
    Measure b = bench_support::run_in_child(full, [&] { return bare_pipeline(mxwell); });
    Measure o = run_program(exe, full, "wells.par");
    if (b.status != 0 || o.status != 0) {
      std::fprintf(stderr, "a run failed: bare %d, Ostrelly %d\n", b.status, o.status);
      return 1;
    }
    wall_ratios.push_back(o.seconds / b.seconds);
    cpu_ratios.push_back(o.cpu_seconds / b.cpu_seconds);
    if (b.seconds < best_bare.seconds) best_bare = b;
    if (o.seconds < best_ostrelly.seconds) best_ostrelly = o;
  }
  std::sort(wall_ratios.begin(), wall_ratios.end());
  std::sort(cpu_ratios.begin(), cpu_ratios.end());
  Measure o_small = run_program(exe, little, "wells.par");

  std::printf("model well list: %.0f MB, %d wells per period, best of %d runs\n", input_mb, wells, repeat);
  std::printf("bare pipeline:   %7.3f s wall, %7.3f s cpu  (%6.1f MB/s)  peak %6.1f MiB\n",
              best_bare.seconds, best_bare.cpu_seconds, input_mb / best_bare.seconds,
              best_bare.max_rss_kib / 1024.0);
  std::printf("Ostrelly:        %7.3f s wall, %7.3f s cpu  (%6.1f MB/s)  peak %6.1f MiB\n",
              best_ostrelly.seconds, best_ostrelly.cpu_seconds, input_mb / best_ostrelly.seconds,
              best_ostrelly.max_rss_kib / 1024.0);
  std::printf("ratio Ostrelly / bare, median of %d pairs: %.2f wall, %.2f cpu (target at most 1.5)\n",
              repeat, wall_ratios[wall_ratios.size() / 2], cpu_ratios[cpu_ratios.size() / 2]);
  std::printf("Ostrelly with %d wells per period: peak %6.1f MiB (status %d)\n", small,
              o_small.max_rss_kib / 1024.0, o_small.status);
  return 0;
}
