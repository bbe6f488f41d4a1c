#pragma once
// Output of the example generator: text and raw bytes (the binary records of
// model_records.h) are gathered in a large buffer (Writer), which either goes to
// a file (OutFile) or stays in memory (MemoryText) for a part formatted on
// another thread.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace example {

class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  virtual ~Writer() = default;

  // ---- text ----
  void put(std::string_view s) {
    char* p = room(s.size());
    std::memcpy(p, s.data(), s.size());
    used_ += s.size();
  }
  void put(char c) {
    *room(1) = c;
    ++used_;
  }
  void blanks(int n) {
    if (n <= 0) return;
    char* p = room(static_cast<std::size_t>(n));
    std::memset(p, ' ', static_cast<std::size_t>(n));
    used_ += static_cast<std::size_t>(n);
  }
  void eol() { put('\n'); }
  void crlf() { put("\r\n"); }

  // Integer right-aligned in `width` columns (no padding when width is 0).
  void integer(long long v, int width = 0) {
    char tmp[24] = {};  // set only to quiet a false warning of g++ 12
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    padded(tmp, r.ptr, width);
  }
  // Fixed-point with `decimals` digits after the point.
  void fixed(double v, int decimals, int width = 0) {
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v + 0.0, std::chars_format::fixed, decimals);
    padded(tmp, r.ptr, width);
  }
  // Scientific with `decimals` digits after the point and an upper-case E, the
  // way model listings print their numbers ("2.5000E+01"). The digits come from
  // plain double arithmetic, several times faster than an exact conversion; a
  // last digit off by one in a rare halfway case would not matter, since the
  // text itself is the example's value.
  void sci(double v, int decimals, int width = 0) {
    char tmp[40];
    char* e = sci_text(tmp, v, decimals);
    padded(tmp, e, width);
  }
  // Text left-aligned in `width` columns.
  void left(std::string_view s, int width) {
    put(s);
    blanks(width - static_cast<int>(s.size()));
  }

  // ---- raw bytes ----
  void append(const char* src, std::size_t n) {
    while (n > 0) {
      if (used_ == buf_.size()) spill(1);
      std::size_t take = std::min(n, buf_.size() - used_);
      std::memcpy(buf_.data() + used_, src, take);
      used_ += take;
      src += take;
      n -= take;
    }
  }
 private:
  static char* sci_text(char* out, double v, int decimals) {
    static constexpr double kPow[] = {1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33,
                                      1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25,
                                      1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17,
                                      1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
                                      1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
                                      1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,
                                      1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
                                      1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,
                                      1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
                                      1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,
                                      1e40};
    constexpr int kZero = 40;
    double a = std::fabs(v);
    if (!(a >= 1e-38 && a < 1e38) || decimals < 1 || decimals > 12) {
      // Zero, extremes and non-finite values: the exact conversion.
      auto r = std::to_chars(out, out + 40, v + 0.0, std::chars_format::scientific, decimals);
      for (char* q = out; q != r.ptr; ++q)
        if (*q == 'e') *q = 'E';
      return r.ptr;
    }
    // Decimal exponent from the binary one (log10(2) = 0.30103), then at most
    // one correction; multiplications by table powers keep this quick.
    int exp2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
    int ex = (exp2 * 78913) >> 18;  // floor(exp2 * log10(2)) for the exponents handled here
    auto mantissa = [&](int x) {
      return static_cast<long long>(a * kPow[kZero - x] * kPow[kZero + decimals] + 0.5);
    };
    const long long lo = static_cast<long long>(kPow[kZero + decimals]);
    long long m = mantissa(ex);
    if (m < lo) m = mantissa(--ex);
    if (m >= 10 * lo) m = mantissa(++ex);
    if (m >= 10 * lo) m /= 10, ++ex;  // 9.99995 rounding up to 10.0000
    char digits[24];
    int n = 0;
    for (long long q = m; q > 0; q /= 10) digits[n++] = static_cast<char>('0' + q % 10);
    char* p = out;
    if (v < 0) *p++ = '-';
    *p++ = digits[--n];
    *p++ = '.';
    while (n > 0) *p++ = digits[--n];
    *p++ = 'E';
    *p++ = ex < 0 ? '-' : '+';
    int ae = ex < 0 ? -ex : ex;
    *p++ = static_cast<char>('0' + ae / 10);
    *p++ = static_cast<char>('0' + ae % 10);
    return p;
  }

  char* room(std::size_t n) {
    if (buf_.size() - used_ < n) spill(n);
    return buf_.data() + used_;
  }
  void padded(const char* b, const char* e, int width) {
    auto len = static_cast<std::size_t>(e - b);
    std::size_t pad = width > static_cast<int>(len) ? static_cast<std::size_t>(width) - len : 0;
    char* p = room(pad + len);
    for (std::size_t i = 0; i < pad; ++i) p[i] = ' ';
    for (std::size_t i = 0; i < len; ++i) p[pad + i] = b[i];
    used_ += pad + len;
  }

 protected:
  // Makes room for at least `need` more bytes after the used ones.
  virtual void spill(std::size_t need) = 0;

  std::vector<char> buf_;
  std::size_t used_ = 0;
};

class OutFile : public Writer {
 public:
  static constexpr std::size_t kBuffer = std::size_t{8} << 20;

  explicit OutFile(std::string path) : path_(std::move(path)) {
    buf_.resize(kBuffer);
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create " + path_);
    // Our own buffer already gathers large chunks; a second copy would only cost time.
    std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~OutFile() override {
    if (file_) std::fclose(file_);
  }

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return written_ + used_; }

  // Flushes and closes; a failed write is reported here rather than lost.
  void close() {
    flush();
    bool bad = std::ferror(file_) != 0;
    if (std::fclose(file_) != 0) bad = true;
    file_ = nullptr;
    if (bad) throw std::runtime_error("cannot write " + path_);
  }

 private:
  void flush() {
    if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, file_) != used_)
      throw std::runtime_error("cannot write " + path_);
    written_ += used_;
    used_ = 0;
  }
  void spill(std::size_t need) override {
    flush();
    if (buf_.size() < need) buf_.resize(need);
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
};

// Text kept in memory, to be copied into a file in order later.
class MemoryText : public Writer {
 public:
  explicit MemoryText(std::size_t reserve = 1 << 20) { buf_.resize(reserve); }
  const char* data() const { return buf_.data(); }
  std::size_t size() const { return used_; }
  void clear() { used_ = 0; }

 private:
  void spill(std::size_t need) override { buf_.resize(std::max(buf_.size() * 2, used_ + need)); }
};

}  // namespace example
