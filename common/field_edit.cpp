#include "common/field_edit.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

namespace {

// Powers of ten that are exact doubles, and as integers.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kPow10Int[20] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull,
                                         10000000000000000000ull};

void fill(char* out, std::size_t n, char c) { std::memset(out, c, n); }

// s right-justified in w, or w asterisks when it does not fit.
void right_justify(char* out, std::size_t w, std::string_view s) {
  if (s.size() > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - s.size(), ' ');
  std::memcpy(out + (w - s.size()), s.data(), s.size());
}

// ---- Digits written from right to left, for the fast paths.

constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of v (at least one) ending just before `end`; returns where they start.
inline char* put_digits(char* end, std::uint64_t v) {
  while (v >= 100) {
    const auto r = static_cast<unsigned>(v % 100);
    v /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * r];
    end[1] = kDigitPairs[2 * r + 1];
  }
  if (v >= 10) {
    end -= 2;
    end[0] = kDigitPairs[2 * v];
    end[1] = kDigitPairs[2 * v + 1];
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// The last n digits of v, leading zeros included, ending just before `end`; v keeps
// the digits before them.
inline char* put_digits_n(char* end, std::uint64_t& v, std::uint32_t n) {
  for (; n >= 2; n -= 2) {
    const auto r = static_cast<unsigned>(v % 100);
    v /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * r];
    end[1] = kDigitPairs[2 * r + 1];
  }
  if (n) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return end;
}

// Blanks in overlapping stores of 8, 4 or single characters: fields need only a few,
// and a call to memset would cost more than the stores.
inline void put_blanks(char* p, std::size_t n) {
  static constexpr char b[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, b, 8);
    std::memcpy(p + n - 8, b, 8);
  } else if (n >= 4) {
    std::memcpy(p, b, 4);
    std::memcpy(p + n - 4, b, 4);
  } else if (n > 0) {
    p[0] = ' ';
    p[n / 2] = ' ';
    p[n - 1] = ' ';
  }
}

// NaN and the infinities: their texts by width. False for a finite value.
bool edit_non_finite(char* out, std::uint32_t w, double x) {
  if (std::isfinite(x)) return false;
  std::string_view text;
  if (std::isnan(x))
    text = "NaN";
  else if (x > 0)
    text = w >= 8 ? "Infinity" : "Inf";
  else
    text = w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : "***";
  right_justify(out, w, text);
  return true;
}

// ---- Rounding of the exact binary value.
//
// For m * 10^p with 10^p exact, hi = fl(m * 10^p) and lo = fma(m, 10^p, -hi) hold the
// product exactly (hi + lo), so it can be rounded to an integer without error.

// Rounds the exact product m * p (p an exact power of ten, hi = fl(m * p)) to the
// nearest integer, ties to even. Needs 0 <= hi < 2^52, so that 0.5 is a multiple of
// the unit in the last place of hi: only a fraction of exactly 0.5 then needs the
// residual to decide.
inline std::uint64_t round_scaled(double m, double p, double hi) {
  const auto t = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi));
  const double frac = hi - static_cast<double>(t);  // exact
  if (frac < 0.5) return t;
  if (frac > 0.5) return t + 1;
  const double lo = std::fma(m, p, -hi);
  if (lo > 0) return t + 1;
  if (lo < 0) return t;
  return t + (t & 1);
}

// Fixed-point digits on the fast path: n = the magnitude rounded to d decimals,
// times 10^d. False when the product is too large or d too big for exact doubles.
inline bool fixed_fast(double m, std::uint32_t d, std::uint64_t& n) {
  if (d > 22) return false;
  if (m < 1e-30) {  // below half a unit of the 22nd decimal
    n = 0;
    return true;
  }
  const double p = kPow10[d];
  const double hi = m * p;
  if (!(hi < 0x1p52)) return false;
  n = round_scaled(m, p, hi);
  return true;
}

// Scientific digits on the fast path for m > 0: n holds d + 1 digits (10^d <= n <
// 10^(d+1)) and k the exponent of the rounded value, after any carry.
inline bool scientific_fast(double m, std::uint32_t d, std::uint64_t& n, int& k) {
  if (d > 14) return false;  // the scaled value must stay below 2^52
  const auto bits = std::bit_cast<std::uint64_t>(m);
  const int e2 = static_cast<int>(bits >> 52) - 1023;
  if (e2 == -1023) return false;  // subnormal
  int kk = (e2 * 78913) >> 18;    // floor(e2 * log10(2)), give or take one
  const double low = kPow10[d];
  const double high = kPow10[d + 1];
  for (int tries = 0; tries < 3; ++tries) {
    const int q = static_cast<int>(d) - kk;
    if (q < 0 || q > 22) return false;
    const double p = kPow10[q];
    const double hi = m * p;
    // The exact product lies below a power of ten that hi equals only when the
    // residual is negative.
    if (hi < low || (hi == low && std::fma(m, p, -hi) < 0)) {
      --kk;
      continue;
    }
    if (hi > high || (hi == high && std::fma(m, p, -hi) >= 0)) {
      ++kk;
      continue;
    }
    n = round_scaled(m, p, hi);
    if (n == kPow10Int[d + 1]) {
      n = kPow10Int[d];
      ++kk;
    }
    k = kk;
    return true;
  }
  return false;
}

// A small buffer that grows on the heap for the rare long conversions.
class Scratch {
 public:
  explicit Scratch(std::size_t n) {
    if (n > sizeof local_) {
      heap_.resize(n);
      p_ = heap_.data();
    }
  }
  char* data() { return p_; }

 private:
  char local_[512];
  std::string heap_;
  char* p_ = local_;
};

// ---- Layout.

// Fw.d from the digits of the rounded magnitude times 10^d (no leading zeros, empty
// for zero).
void layout_fixed(char* out, std::uint32_t w, std::uint32_t d, bool negative,
                  std::string_view digits) {
  const std::size_t n = digits.size();
  const std::size_t k = n > d ? n - d : 0;  // integer digits
  std::size_t need = (negative ? 1 : 0) + k + 1 + d;
  if (need > w) {
    fill(out, w, '*');
    return;
  }
  const bool lead_zero = k == 0 && need < w;
  if (lead_zero) ++need;
  char* p = out;
  fill(p, w - need, ' ');
  p += w - need;
  if (negative) *p++ = '-';
  if (lead_zero) *p++ = '0';
  std::memcpy(p, digits.data(), k);
  p += k;
  *p++ = '.';
  if (n >= d) {
    std::memcpy(p, digits.data() + k, d);
  } else {
    fill(p, d - n, '0');
    std::memcpy(p + (d - n), digits.data(), n);
  }
}

// The four characters of an exponent: "E+02", or the sign and three digits.
char* put_exponent(char* p, int e) {
  const char sign = e < 0 ? '-' : '+';
  unsigned a = static_cast<unsigned>(e < 0 ? -e : e);
  if (a <= 99) {
    *p++ = 'E';
    *p++ = sign;
  } else {
    *p++ = sign;
    *p++ = static_cast<char>('0' + a / 100 % 10);
  }
  *p++ = static_cast<char>('0' + a / 10 % 10);
  *p++ = static_cast<char>('0' + a % 10);
  return p;
}

// ESw.d from d + 1 digits and the exponent.
void layout_scientific(char* out, std::uint32_t w, std::uint32_t d, bool negative,
                       const char* digits, int e) {
  const std::size_t need = (negative ? 1 : 0) + 2 + d + 4;
  if (need > w) {
    fill(out, w, '*');
    return;
  }
  char* p = out;
  fill(p, w - need, ' ');
  p += w - need;
  if (negative) *p++ = '-';
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, d);
  put_exponent(p + d, e);
}

// Fw.d straight from n, the rounded magnitude times 10^d (fast path: n < 2^53).
void layout_fixed_fast(char* out, std::uint32_t w, std::uint32_t d, bool negative,
                       std::uint64_t n) {
  // Integer digits: those of n beyond its last d.
  std::uint32_t k = 0;
  if (d < 20) {
    std::uint32_t digits = 1;
    while (digits < 20 && n >= kPow10Int[digits]) ++digits;
    if (n != 0 && digits > d) k = digits - d;
  }
  std::size_t need = (negative ? 1 : 0) + k + 1 + d;
  if (need > w) {
    fill(out, w, '*');
    return;
  }
  std::uint64_t ip = n;
  char* p = put_digits_n(out + w, ip, d);
  *--p = '.';
  if (k)
    p = put_digits(p, ip);
  else if (need < w)
    *--p = '0';
  if (negative) *--p = '-';
  put_blanks(out, static_cast<std::size_t>(p - out));
}

// ESw.d straight from n (d + 1 digits) and the exponent e.
void layout_scientific_fast(char* out, std::uint32_t w, std::uint32_t d, bool negative,
                            std::uint64_t n, int e) {
  const std::size_t need = (negative ? 1 : 0) + 2 + d + 4;
  if (need > w) {
    fill(out, w, '*');
    return;
  }
  char* p = out + w - 4;
  put_exponent(p, e);
  p = put_digits_n(p, n, d);
  *--p = '.';
  *--p = static_cast<char>('0' + n);
  if (negative) *--p = '-';
  put_blanks(out, static_cast<std::size_t>(p - out));
}

// ---- The digits of the general conversions, from to_chars with a precision.

// The rounded magnitude times 10^d as digits without leading zeros; returns their count.
std::size_t fixed_digits_general(double m, std::uint32_t d, char* buf, std::size_t size) {
  auto r = std::to_chars(buf, buf + size, m, std::chars_format::fixed, static_cast<int>(d));
  std::size_t n = 0;
  bool leading = true;
  for (char* q = buf; q != r.ptr; ++q) {
    if (*q == '.') continue;
    if (leading && *q == '0') continue;
    leading = false;
    buf[n++] = *q;
  }
  return n;
}

// d + 1 digits into buf and the exponent (zero gives zeros and exponent 0).
int scientific_digits_general(double m, std::uint32_t d, char* buf, std::size_t size) {
  auto r = std::to_chars(buf, buf + size, m, std::chars_format::scientific, static_cast<int>(d));
  char* e = buf;
  while (*e != 'e') ++e;
  // d.ddd -> dddd
  if (d > 0) std::memmove(buf + 1, buf + 2, d);
  int exponent = 0;
  for (const char* q = e + 2; q != r.ptr; ++q) exponent = exponent * 10 + (*q - '0');
  return e[1] == '-' ? -exponent : exponent;
}

// ---- The editors, with or without the fast path.

template <bool Fast>
void fixed_impl(char* out, std::uint32_t w, std::uint32_t d, double x) {
  if (edit_non_finite(out, w, x)) return;
  const bool negative = std::signbit(x);
  const double m = std::fabs(x);
  if constexpr (Fast) {
    std::uint64_t n;
    if (fixed_fast(m, d, n)) {
      layout_fixed_fast(out, w, d, negative, n);
      return;
    }
  }
  const std::size_t size = 330 + d;
  Scratch buf(size);
  const std::size_t n = fixed_digits_general(m, d, buf.data(), size);
  layout_fixed(out, w, d, negative, {buf.data(), n});
}

// d + 1 digits and the exponent of the magnitude, fast path first when allowed;
// buf holds at least 40 + d characters.
template <bool Fast>
int scientific_digits(double m, std::uint32_t d, char* buf, std::size_t size) {
  if constexpr (Fast) {
    if (m == 0) {
      fill(buf, d + 1, '0');
      return 0;
    }
    std::uint64_t n;
    int k;
    if (scientific_fast(m, d, n, k)) {
      std::to_chars(buf, buf + size, n);
      return k;
    }
  }
  return scientific_digits_general(m, d, buf, size);
}

template <bool Fast>
void scientific_impl(char* out, std::uint32_t w, std::uint32_t d, double x) {
  if (edit_non_finite(out, w, x)) return;
  const double m = std::fabs(x);
  if constexpr (Fast) {
    std::uint64_t n;
    int k;
    if (m == 0) {
      layout_scientific_fast(out, w, d, std::signbit(x), 0, 0);
      return;
    }
    if (scientific_fast(m, d, n, k)) {
      layout_scientific_fast(out, w, d, std::signbit(x), n, k);
      return;
    }
  }
  const std::size_t size = 40 + d;
  Scratch buf(size);
  const int e = scientific_digits_general(m, d, buf.data(), size);
  layout_scientific(out, w, d, std::signbit(x), buf.data(), e);
}

template <bool Fast>
void general_impl(char* out, double x) {
  constexpr std::uint32_t w = kGeneralWidth;
  if (edit_non_finite(out, w, x)) return;
  const double m = std::fabs(x);
  if (m == 0) {
    fixed_impl<Fast>(out, 20, 7, x);
    fill(out + 20, 4, ' ');
    return;
  }
  if (m < kGeneralB0 || m >= kGeneralB9) {
    // 0.d1...d8 times 10^e: the scientific digits with one more on the exponent.
    char digits[48];
    const int e = scientific_digits<Fast>(m, kGeneralDigits - 1, digits, sizeof digits) + 1;
    char text[24];
    char* p = text;
    if (std::signbit(x)) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits, kGeneralDigits);
    p = put_exponent(p + kGeneralDigits, e);
    right_justify(out, w, {text, static_cast<std::size_t>(p - text)});
    return;
  }
  std::uint32_t j = 1;
  while (!(m < kGeneralBounds[j])) ++j;
  fixed_impl<Fast>(out, 20, kGeneralDigits + 1 - j, x);
  fill(out + 20, 4, ' ');
}

}  // namespace

void edit_integer(char* out, std::uint32_t w, std::int32_t v) {
  const std::uint32_t a = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  std::uint32_t n = 1;
  while (n < 10 && a >= kPow10Int[n]) ++n;
  if (v < 0) ++n;
  if (n > w) {
    fill(out, w, '*');
    return;
  }
  char* p = put_digits(out + w, a);
  if (v < 0) *--p = '-';
  put_blanks(out, w - n);
}

void edit_fixed(char* out, std::uint32_t w, std::uint32_t d, double x) { fixed_impl<true>(out, w, d, x); }
void edit_scientific(char* out, std::uint32_t w, std::uint32_t d, double x) {
  scientific_impl<true>(out, w, d, x);
}
void edit_general(char* out, double x) { general_impl<true>(out, x); }

namespace field_edit_general {
void edit_fixed(char* out, std::uint32_t w, std::uint32_t d, double x) { fixed_impl<false>(out, w, d, x); }
void edit_scientific(char* out, std::uint32_t w, std::uint32_t d, double x) {
  scientific_impl<false>(out, w, d, x);
}
void edit_general(char* out, double x) { general_impl<false>(out, x); }
}  // namespace field_edit_general

}  // namespace common
