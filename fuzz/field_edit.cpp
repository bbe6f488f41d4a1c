// Field editing: Iw, Fw.d, ESw.d and G24.8 against a reference built on the C
// library's correctly rounded conversions (printf's %d, %.*f and %.*e, rounding
// the exact binary value to nearest, ties to even), with the field rules laid
// over them: no digit before the point below 1 unless there is room, the minus
// sign of a value that rounds to zero, the exponent of three digits without its
// letter, asterisks when the field is too narrow, the texts of NaN and the
// infinities. The fast paths of the editors must also agree with their general
// conversions. Each field is edited into a buffer of exactly its width, so that a
// write past it is caught.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/field_edit.h"
#include "fuzz/support/fuzz_channel.h"

namespace {

using fuzz_support::finding;

std::string justified(std::size_t w, const std::string& s) {
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

bool non_finite(std::size_t w, double x, std::string& out) {
  if (std::isfinite(x)) return false;
  if (std::isnan(x)) out = justified(w, "NaN");
  else if (x > 0) out = justified(w, w >= 8 ? "Infinity" : "Inf");
  else out = justified(w, w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : "***");
  return true;
}

std::string printed(const char* format, int precision, double m) {
  const int n = std::snprintf(nullptr, 0, format, precision, m);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), format, precision, m);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::string ref_integer(std::size_t w, std::int32_t v) { return justified(w, std::to_string(v)); }

std::string ref_fixed(std::size_t w, std::size_t d, double x) {
  std::string out;
  if (non_finite(w, x, out)) return out;
  const bool negative = std::signbit(x);
  const std::string s = printed("%.*f", static_cast<int>(d), std::fabs(x));
  const std::size_t point = s.find('.');
  std::string integer = s.substr(0, point);
  const std::string decimals = point == std::string::npos ? "" : s.substr(point + 1);
  if (integer == "0") integer.clear();
  const std::size_t need = (negative ? 1 : 0) + integer.size() + 1 + d;
  if (need > w) return std::string(w, '*');
  if (integer.empty() && need < w) integer = "0";
  return justified(w, (negative ? "-" : "") + integer + "." + decimals);
}

std::string exponent_text(int e) {
  char b[8];
  if (e >= -99 && e <= 99) std::snprintf(b, sizeof b, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  else std::snprintf(b, sizeof b, "%c%03d", e < 0 ? '-' : '+', std::abs(e));
  return b;
}

// The d + 1 significant digits of m and the exponent of the first.
std::string scientific_digits(double m, std::size_t d, int& e) {
  if (m == 0) {
    e = 0;
    return std::string(d + 1, '0');
  }
  const std::string s = printed("%.*e", static_cast<int>(d), m);
  const std::size_t at = s.find('e');
  e = std::atoi(s.c_str() + at + 1);
  std::string digits;
  for (std::size_t i = 0; i < at; ++i)
    if (s[i] != '.') digits += s[i];
  return digits;
}

std::string ref_scientific(std::size_t w, std::size_t d, double x) {
  std::string out;
  if (non_finite(w, x, out)) return out;
  const bool negative = std::signbit(x);
  if ((negative ? 1 : 0) + 2 + d + 4 > w) return std::string(w, '*');
  int e = 0;
  const std::string digits = scientific_digits(std::fabs(x), d, e);
  return justified(w, (negative ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + exponent_text(e));
}

std::string ref_general(double x) {
  std::string out;
  if (non_finite(24, x, out)) return out;
  // The bounds from their decimal texts, each the double nearest to it.
  static const double bounds[10] = {
      std::strtod("0.0999999995", nullptr), std::strtod("0.999999995", nullptr),
      std::strtod("9.99999995", nullptr),   std::strtod("99.9999995", nullptr),
      std::strtod("999.999995", nullptr),   std::strtod("9999.99995", nullptr),
      std::strtod("99999.9995", nullptr),   std::strtod("999999.995", nullptr),
      std::strtod("9999999.95", nullptr),   std::strtod("99999999.5", nullptr)};
  const double m = std::fabs(x);
  if (m == 0) return ref_fixed(20, 7, x) + "    ";
  if (m < bounds[0] || m >= bounds[9]) {
    int e = 0;
    const std::string digits = scientific_digits(m, 7, e);
    return justified(24, (std::signbit(x) ? "-0." : "0.") + digits + exponent_text(e + 1));
  }
  std::size_t j = 1;
  while (!(m < bounds[j])) ++j;
  return ref_fixed(20, 9 - j, x) + "    ";
}

// Edits into a buffer of exactly w characters.
template <class F>
std::string edited(std::size_t w, F edit) {
  std::vector<char> b(w, '?');
  edit(b.data());
  return {b.begin(), b.end()};
}

void expect(const std::string& field, double x, const std::string& want, const std::string& got) {
  if (want == got) return;
  char b[64];
  std::snprintf(b, sizeof b, "%a (%.17g)", x, x);
  finding(field + " of " + b + "\n  expected: \"" + want + "\"\n  got:      \"" + got + "\"");
}

// A real field: the editor against the reference, and its general conversion
// against the editor.
template <class Edit, class General>
void check_real(const std::string& field, double x, std::size_t w, const std::string& want, Edit edit,
                General general) {
  const std::string got = edited(w, edit);
  expect(field, x, want, got);
  expect(field + " (general conversion)", x, got, edited(w, general));
}

// A value from the input: any bit pattern, a decimal text near a rounding
// boundary, or an exact binary fraction (a halfway case when its digits end in 5).
double value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: {
      const auto bits = in.ConsumeIntegral<std::uint64_t>();
      double x;
      std::memcpy(&x, &bits, sizeof x);
      return x;
    }
    case 1: {
      const auto bits = in.ConsumeIntegral<std::uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return static_cast<double>(f);
    }
    case 2: {
      const std::string text = in.ConsumeRandomLengthString(40);
      return std::strtod(text.c_str(), nullptr);
    }
    case 3: {
      const auto n = in.ConsumeIntegral<std::int64_t>();
      return std::ldexp(static_cast<double>(n), -in.ConsumeIntegralInRange<int>(0, 80));
    }
    default: {
      // A decimal with a given number of digits: n / 10^k, and the doubles beside it.
      const auto n = in.ConsumeIntegral<std::int32_t>();
      const int k = in.ConsumeIntegralInRange<int>(0, 30);
      double x = std::strtod((std::to_string(n) + "e-" + std::to_string(k)).c_str(), nullptr);
      const int step = in.ConsumeIntegralInRange<int>(-2, 2);
      for (int i = 0; i < std::abs(step); ++i) x = std::nextafter(x, step < 0 ? -INFINITY : INFINITY);
      return x;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  for (int round = 0; round < 4 && in.remaining_bytes() > 0; ++round) {
    const bool wide = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const auto w = in.ConsumeIntegralInRange<std::uint32_t>(1, wide ? 420 : 40);
    const auto d = in.ConsumeIntegralInRange<std::uint32_t>(0, wide ? 360 : 24);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: {
        const auto v = in.ConsumeIntegral<std::int32_t>();
        const std::string got = edited(w, [&](char* p) { common::edit_integer(p, w, v); });
        expect("I" + std::to_string(w), v, ref_integer(w, v), got);
        break;
      }
      case 1: {
        const double x = value(in);
        check_real("F" + std::to_string(w) + "." + std::to_string(d), x, w, ref_fixed(w, d, x),
                   [&](char* p) { common::edit_fixed(p, w, d, x); },
                   [&](char* p) { common::field_edit_general::edit_fixed(p, w, d, x); });
        break;
      }
      case 2: {
        const double x = value(in);
        check_real("ES" + std::to_string(w) + "." + std::to_string(d), x, w, ref_scientific(w, d, x),
                   [&](char* p) { common::edit_scientific(p, w, d, x); },
                   [&](char* p) { common::field_edit_general::edit_scientific(p, w, d, x); });
        break;
      }
      default: {
        const double x = value(in);
        check_real("G24.8", x, 24, ref_general(x), [&](char* p) { common::edit_general(p, x); },
                   [&](char* p) { common::field_edit_general::edit_general(p, x); });
        break;
      }
    }
  }
  return 0;
}
