#pragma once
// The real numbers of free-format input: their syntax, taken one character at a
// time so that a value of any length needs no more than a fixed buffer, and their
// conversion, correctly rounded straight from the decimal text to the item's type;
// and the common plain number, scanned and converted in one pass where it stands.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace common {

enum class ScanResult : std::uint8_t {
  Ok,
  Bad,        // not a real value
  EndOfFile,  // the file ended inside an unfinished value
  PointOnly,  // a mantissa that is a decimal point alone
};

class RealScanner {
 public:
  RealScanner() { reset(); }
  void reset();

  // Takes the next character of the value (never one that ends a value); false
  // when the character cannot stand there.
  bool feed(char c);
  // The value has ended: at the end of the file when at_end_of_file, else at a
  // character that ends a value.
  ScanResult finish(bool at_end_of_file) const;

  // The value of a finished scan whose result was Ok.
  double to_double() const;
  float to_float() const;
  template <class T>
  T value() const {
    if constexpr (sizeof(T) == sizeof(float)) return to_float(); else return to_double();
  }

 private:
  enum class State : std::uint8_t {
    Start, Sign, Int, Frac, ExpMark, ExpSign, Exp, Word, NanText, NanClosed,
  };
  // A correctly rounded conversion never needs more significant digits than this;
  // the digits after them only tell whether the value lies above the kept ones.
  static constexpr int kMaxDigits = 800;
  static constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

  void mantissa_digit(char c, bool after_point);
  template <class T>
  T convert() const;

  State state_;
  bool negative_;
  bool mantissa_digits_;  // the mantissa holds at least one digit
  bool exponent_negative_;
  bool dropped_nonzero_;  // a nonzero digit beyond kMaxDigits was dropped
  int kept_;              // significant digits kept in digits_
  int word_length_;
  std::int64_t scale_;     // value = digits_ x 10^(scale_ + exponent)
  std::int64_t exponent_;  // the written exponent's magnitude, saturated
  char word_[8];
  char digits_[kMaxDigits];
};

// ---- The common number, in one pass.
//
// Scanning and conversion are apart: the scan checks the syntax of a plain number
// and gathers its digits as it goes; the conversion then finishes in one exactly
// rounded IEEE operation when the digits and the power of ten are both exact in
// the type (the usual case by far), and otherwise gives the very same characters
// to std::from_chars, so that every value is the one from_chars gives.

// What the scan of a plain number gathers.
struct PlainNumber {
  std::uint64_t digits;    // the mantissa's digits as one integer; exact while count <= 19
  std::int64_t count;      // mantissa digits, leading zeros included
  std::int64_t exponent;   // the value is +-digits x 10^exponent
  bool negative;
};

namespace plain_detail {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }
inline std::uint64_t digit_value(char c) { return static_cast<unsigned char>(c - '0'); }

// An exponent of more than six digits stands for this one: either way the
// exact road is out, and from_chars gets the characters themselves.
constexpr std::int64_t kExponentCap = 10'000'000;

// The exact road multiplies the digits by up[e + kMaxPower] and divides the
// product by down[e + kMaxPower]: one of the two is 1, the other a power of ten
// that is exact in the type, so the value rounds once, with no branch on the
// exponent's sign.
template <class T, int N>
struct Scales {
  T up[2 * N + 1];
  T down[2 * N + 1];
};
template <class T, int N>
constexpr Scales<T, N> make_scales() {
  Scales<T, N> s{};
  T p = 1;
  for (int k = 0; k <= N; ++k) {
    s.up[N + k] = p;
    s.down[N + k] = 1;
    s.up[N - k] = 1;
    s.down[N - k] = p;
    p *= 10;
  }
  return s;
}

// 10^k = 2^k x 5^k is exact in T while 5^k fits its mantissa.
constexpr int largest_exact_power(int mantissa_bits) {
  int k = 0;
  for (std::uint64_t five = 5; five < (std::uint64_t{1} << mantissa_bits); five *= 5) ++k;
  return k;
}

// What is exact in T: digits up to 2^mantissa bits, and powers of ten up to
// kMaxPower.
template <class T>
struct Exact {
  using Bits = std::conditional_t<sizeof(T) == sizeof(std::uint64_t), std::uint64_t, std::uint32_t>;
  static constexpr std::uint64_t kMaxDigits = std::uint64_t{1} << std::numeric_limits<T>::digits;
  static constexpr int kMaxPower = largest_exact_power(std::numeric_limits<T>::digits);
  static constexpr Scales<T, kMaxPower> kScales = make_scales<T, kMaxPower>();
};
static_assert(Exact<double>::kMaxPower == 22 && Exact<float>::kMaxPower == 10);

}  // namespace plain_detail

// Scans the plain number at p: an optional minus, then decimal digits with at most
// one point among them (one digit at least), then optionally e or E, an optional
// sign and digits; the form std::from_chars takes, less its INF and NAN. Returns
// where the number ends (an e without digits after it is left out, as from_chars
// leaves it), or nullptr when no number of that form starts at p. The characters
// must go on past the number to one that cannot continue it (the reader's line
// feed); the scan looks no further than that one.
inline const char* scan_plain_number(const char* p, PlainNumber& n) {
  using plain_detail::digit_value;
  using plain_detail::is_digit;
  const char* q = p;
  n.negative = *q == '-';
  q += n.negative;
  // Digits beyond the 19th wrap around; count tells that they did.
  std::uint64_t m = 0;
  const char* start = q;
  while (is_digit(*q)) m = m * 10 + digit_value(*q++);
  std::int64_t count = q - start;
  std::int64_t fraction = 0;
  if (*q == '.') {
    const char* f = ++q;
    while (is_digit(*q)) m = m * 10 + digit_value(*q++);
    fraction = q - f;
    count += fraction;
  }
  if (count == 0) return nullptr;
  std::int64_t e = 0;
  if ((*q | 0x20) == 'e') {
    const char* r = q + 1;
    const bool minus = *r == '-';
    r += minus | (*r == '+');
    const char* digits = r;
    std::uint64_t x = 0;  // wraps past 19 digits, and is then not used
    while (is_digit(*r)) x = x * 10 + digit_value(*r++);
    if (r != digits) {
      // Far beyond every exponent of the exact road, and far from overflow.
      e = r - digits > 6 ? plain_detail::kExponentCap : static_cast<std::int64_t>(x);
      e = minus ? -e : e;
      q = r;
    }
  }
  n.digits = m;
  n.count = count;
  n.exponent = e - fraction;
  return q;
}

// The slow road of the conversion below: std::from_chars on the characters.
bool plain_number_from_chars(const char* begin, const char* end, double& out);
bool plain_number_from_chars(const char* begin, const char* end, float& out);

// The nearest T to the number that scan_plain_number found in [begin, end): false,
// leaving `out` alone, when from_chars refuses it (a value beyond the type's range,
// or one that rounds to zero or to a subnormal number where from_chars says so).
template <class T>
bool plain_number_value(const char* begin, const char* end, const PlainNumber& n, T& out) {
  using E = plain_detail::Exact<T>;
  const auto at = static_cast<std::uint64_t>(n.exponent + E::kMaxPower);
  if (n.count <= 19 && n.digits <= E::kMaxDigits && at <= 2 * E::kMaxPower) {
    // The digits and the power are exact, so the result rounds once, in T itself.
    T v = static_cast<T>(static_cast<std::int64_t>(n.digits));
    v = v * E::kScales.up[at] / E::kScales.down[at];
    // v is not negative: the sign bit comes from the text, with no branch.
    using Bits = typename E::Bits;
    out = std::bit_cast<T>(std::bit_cast<Bits>(v) | static_cast<Bits>(Bits{n.negative} << (8 * sizeof(T) - 1)));
    return true;
  }
  return plain_number_from_chars(begin, end, out);
}

// A whole token [begin, end) that is a plain number, converted; false, leaving
// `out` alone, when the token has any other form or from_chars refuses its value
// (the scanner then decides). The character at `end` must be one that cannot
// continue a number.
template <class T>
bool convert_plain(const char* begin, const char* end, T& out) {
  PlainNumber n;
  return scan_plain_number(begin, n) == end && plain_number_value(begin, end, n, out);
}

}  // namespace common
