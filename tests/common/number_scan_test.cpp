// The one-pass scan and conversion of plain numbers against std::from_chars on the
// same characters, bit for bit, for doubles and single-precision values: random
// digits, lengths, points and exponents; every exponent where one exact operation
// decides the value and those just outside; mantissas at the edge of exactness;
// values half way between two neighbours; and the forms at the edge of the syntax.
//
// SUITE_CONVERSION_VALUES sets the number of random values per type (default
// 1,000,000) for longer runs by hand.

#include "common/number_scan.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tools/example_random.h"

using namespace common;

namespace {

template <class T>
struct Type;
template <>
struct Type<double> {
  static constexpr const char* kName = "double";
  static constexpr int kMantissaBits = 53;
  static constexpr int kExactPower = 22;
};
template <>
struct Type<float> {
  static constexpr const char* kName = "float";
  static constexpr int kMantissaBits = 24;
  static constexpr int kExactPower = 10;
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }
std::uint64_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

std::uint64_t random_count() {
  if (const char* s = std::getenv("SUITE_CONVERSION_VALUES")) return std::strtoull(s, nullptr, 10);
  return 1'000'000;
}

// Compares one text with from_chars and notes the first mismatches.
template <class T>
class Comparison {
 public:
  void check(std::string_view text) {
    // The scan needs a character after the number that cannot continue it.
    buffer_.assign(text.begin(), text.end());
    buffer_.push_back(' ');
    const char* b = buffer_.data();
    const char* e = b + text.size();
    ++checked_;
    T expected{};
    const auto r = std::from_chars(b, e, expected);
    PlainNumber n{};
    const char* end = scan_plain_number(b, n);
    if (r.ec == std::errc::invalid_argument) {
      if (end != nullptr) note(text, "scanned a number where from_chars finds none");
      return;
    }
    if (end != r.ptr) {
      note(text, "ends at " + std::to_string(end == nullptr ? -1 : end - b) + ", from_chars at " +
                     std::to_string(r.ptr - b));
      return;
    }
    T got = static_cast<T>(-777.25);
    const bool ok = plain_number_value(b, end, n, got);
    if (ok != (r.ec == std::errc())) {
      note(text, ok ? "converted what from_chars refuses" : "refused what from_chars converts");
    } else if (ok && bits(got) != bits(expected)) {
      note(text, "bits " + std::to_string(bits(got)) + ", from_chars " + std::to_string(bits(expected)));
    } else if (!ok && bits(got) != bits(static_cast<T>(-777.25))) {
      note(text, "changed the value it refused");
    }
  }
  void expect_none() const {
    EXPECT_EQ(mismatches_, 0u) << Type<T>::kName << ": " << mismatches_ << " of " << checked_
                               << " differ; first:" << first_;
  }
  std::uint64_t checked() const { return checked_; }

 private:
  void note(std::string_view text, const std::string& what) {
    if (++mismatches_ <= 10) first_ += "\n  \"" + std::string(text) + "\": " + what;
  }
  std::vector<char> buffer_;
  std::uint64_t checked_ = 0;
  std::uint64_t mismatches_ = 0;
  std::string first_;
};

std::string negated(const std::string& s) {
  std::string r(1, '-');
  r += s;
  return r;
}

// Digits of m, then the exponent: "12345e-7".
std::string with_exponent(std::uint64_t m, int e) { return std::to_string(m) + "e" + std::to_string(e); }

// The same value with the point moved `shift` digits to the left and the exponent
// raised to match ("123.45e-5" for 12345e-7 and 2), zeros before the point as needed.
std::string with_point(std::uint64_t m, int e, int shift) {
  std::string d = std::to_string(m);
  while (static_cast<int>(d.size()) <= shift) d.insert(d.begin(), '0');
  d.insert(d.end() - shift, '.');
  return d + "E" + (e + shift >= 0 ? "+" : "") + std::to_string(e + shift);
}

template <class T>
void random_values(Comparison<T>& c, std::uint64_t count, std::uint32_t seed) {
  example::Rng rng(seed, example::Stream::results);
  auto below = [&](int n) { return static_cast<int>(rng.next() % static_cast<std::uint64_t>(n)); };
  std::string s;
  for (std::uint64_t i = 0; i < count; ++i) {
    s.clear();
    if (below(3) == 0) s += '-';
    // Mostly as many digits as the exact road takes, now and then more.
    const int digits = below(10) < 8 ? 1 + below(Type<T>::kMantissaBits == 53 ? 17 : 9) : 1 + below(24);
    const int zeros = below(8) == 0 ? 1 + below(3) : 0;  // leading zeros
    const int total = zeros + digits;
    // Where the point goes: nowhere, before, after or among the digits.
    const int form = below(8);
    const int point = form == 0 ? -1 : form == 1 ? 0 : form == 2 ? total : below(total + 1);
    for (int k = 0; k < total; ++k) {
      if (k == point) s += '.';
      s += k < zeros ? '0' : static_cast<char>('0' + (k == zeros ? 1 + below(9) : below(10)));
    }
    if (point == total) s += '.';
    const int fraction = point < 0 ? 0 : total - point;
    if (below(5) != 0) {
      // An exponent that puts the value's power of ten near the exact road's edge,
      // now and then anywhere in (or beyond) the range.
      const int wide = Type<T>::kMantissaBits == 53 ? 330 : 50;
      const int target = below(6) != 0 ? below(2 * Type<T>::kExactPower + 9) - Type<T>::kExactPower - 4
                                       : below(2 * wide + 1) - wide;
      const int e = target + fraction;
      s += below(2) ? 'e' : 'E';
      if (e >= 0 && below(2)) s += '+';
      if (e < 0) s += '-';
      if (below(10) == 0) s += "00";
      s += std::to_string(e < 0 ? -e : e);
    }
    c.check(s);
  }
}

// Every exponent where the exact road may apply and a few beyond it, for every
// length of mantissa, and mantissas at the edge of exactness.
template <class T>
void every_exponent(Comparison<T>& c, std::uint32_t seed) {
  example::Rng rng(seed, example::Stream::results);
  const int edge = Type<T>::kExactPower;
  const std::uint64_t top = std::uint64_t{1} << Type<T>::kMantissaBits;
  for (int e = -edge - 4; e <= edge + 4; ++e) {
    for (int digits = 1; digits <= 20; ++digits) {
      for (int r = 0; r < 40; ++r) {
        std::uint64_t low = 1;
        for (int k = 1; k < digits && k < 20; ++k) low *= 10;
        const std::uint64_t span = digits >= 20 ? ~std::uint64_t{0} - low : low * 9;
        const std::uint64_t m = low + rng.next() % span;
        c.check(with_exponent(m, e));
        c.check(with_point(m, e, static_cast<int>(rng.next() % static_cast<std::uint64_t>(digits + 1))));
        c.check(negated(with_exponent(m, e)));
      }
    }
    for (std::uint64_t m = top - 3; m <= top + 3; ++m) {
      c.check(with_exponent(m, e));
      c.check(with_point(m, e, 3));
      c.check(negated(with_exponent(m, e)));
    }
    c.check(with_exponent(0, e));
    c.check(negated(with_exponent(0, e)));
  }
}

// Values half way between two neighbours of the type, where one exact operation
// decides: m x 10^e with m x 5^e an odd number one bit longer than the mantissa.
// Ties go to even, so both directions come up; the odd numbers two away are just
// beside the tie.
template <class T>
void half_way(Comparison<T>& c, std::uint32_t seed) {
  example::Rng rng(seed, example::Stream::results);
  const int p = Type<T>::kMantissaBits;
  const std::uint64_t top = std::uint64_t{1} << p;
  int ties = 0;
  for (int e = 1; e <= Type<T>::kExactPower; ++e) {
    std::uint64_t five = 1;
    for (int k = 0; k < e; ++k) five *= 5;
    // Odd o with o x 5^e in [2^p, 2^(p+1)).
    const std::uint64_t lo = (top + five - 1) / five;
    const std::uint64_t hi = (2 * top - 1) / five;
    for (int r = 0; r < 400; ++r) {
      std::uint64_t o = lo + (hi > lo ? rng.next() % (hi - lo + 1) : 0);
      o |= 1;
      if (o * five < top || o * five >= 2 * top) continue;
      for (std::uint64_t m = o; m <= top; m *= 2) {
        for (std::uint64_t beside : {m, m - 2, m + 2}) {
          c.check(with_exponent(beside, e));
          c.check(with_point(beside, e, 2));
          c.check(negated(with_exponent(beside, e)));
        }
        ++ties;
      }
    }
  }
  EXPECT_GT(ties, 1000);
}

template <class T>
void edge_forms(Comparison<T>& c) {
  for (const char* s : {"0", "-0", "0.", "-0.0", "0.0000000", "-0.000E+00", "0e999", "-0e-999", ".5", "5.",
                        "-.5", "00012.50", "1.", "1e22", "1e23", "1e-22", "1e-23", "1e10", "1e11", "1e-10",
                        "1e-11", "9007199254740992", "9007199254740993", "9007199254740992e22",
                        "9007199254740993e-22", "16777216", "16777217", "16777217e10", "16777216e-10",
                        "12345678901234567890", "1234567890123456789", "0.12345678901234567890123e5",
                        "1e0000000000000000000000005", "1e-400", "1e400", "-1e400", "4e-320",
                        "2.4703282292062327e-324", "1.7976931348623159e308", "1.17549435e-38", "7e-46",
                        "3.4028235e38", "3.4028236e38", "1.5e", "1.5e+", "1.5E-", "1.5e+x", "1.5x", "1.5.3",
                        "1.5d3", "1.5-3", "2.5000E+01", "1.09422E+03", "-3.6251E+02", "0.000E+00",
                        "4.2235E+06", "1.2345678E+02"})
    c.check(s);
}

template <class T>
void compare_with_from_chars(std::uint32_t seed) {
  Comparison<T> c;
  edge_forms(c);
  every_exponent(c, seed);
  half_way(c, seed + 1);
  random_values(c, random_count(), seed + 2);
  c.expect_none();
  EXPECT_GT(c.checked(), random_count());
}

TEST(PlainNumber, DoublesAreThoseOfFromChars) { compare_with_from_chars<double>(1234); }

TEST(PlainNumber, SinglePrecisionValuesAreThoseOfFromChars) { compare_with_from_chars<float>(5678); }

// What the scan does not take: no digit, a plus first, the words of infinities and
// NaNs (the scanner decides those), and a second exponent part.
TEST(PlainNumber, ScanTakesThePlainFormOnly) {
  struct Case {
    const char* text;
    int end;  // -1: not a plain number
  } cases[] = {
      {".", -1}, {"-", -1}, {"-.", -1}, {".e5", -1}, {"e5", -1}, {"+5", -1}, {"inf", -1}, {"-nan", -1},
      {"", -1},  {"5", 1},  {"-5.", 3}, {"5e", 1},   {"5e+", 1}, {"5e5e5", 3}, {"1.5D+02", 3},
      {"1.5+2", 3}, {"7/", 1}, {"7,8", 1}, {"2*3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string s = std::string(c.text) + "\n";
    PlainNumber n{};
    const char* end = scan_plain_number(s.data(), n);
    if (c.end < 0)
      EXPECT_EQ(end, nullptr);
    else
      EXPECT_EQ(end - s.data(), c.end);
  }
}

}  // namespace
