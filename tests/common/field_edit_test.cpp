#include "common/field_edit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/example_random.h"

using namespace common;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinSub = std::numeric_limits<double>::denorm_min();

// Edits x with an edit item written as in a format ("I4", "F20.5", "ES14.6", "G24.8").
std::string edit(const std::string& item, double x) {
  unsigned w = 0, d = 0;
  std::string out;
  if (item[0] == 'I') {
    std::sscanf(item.c_str() + 1, "%u", &w);
    out.assign(w, '?');
    edit_integer(out.data(), w, static_cast<std::int32_t>(x));
  } else if (item[0] == 'F') {
    std::sscanf(item.c_str() + 1, "%u.%u", &w, &d);
    out.assign(w, '?');
    edit_fixed(out.data(), w, d, x);
  } else if (item.rfind("ES", 0) == 0) {
    std::sscanf(item.c_str() + 2, "%u.%u", &w, &d);
    out.assign(w, '?');
    edit_scientific(out.data(), w, d, x);
  } else {
    out.assign(kGeneralWidth, '?');
    edit_general(out.data(), x);
  }
  return out;
}

struct Case {
  const char* item;
  double value;
  std::string field;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(edit(c.item, c.value), c.field) << c.item << " of " << c.value;
}

TEST(FieldEdit, WorkedFields) {
  check_cases({
      {"I4", 42, "  42"},
      {"I4", -999, "-999"},
      {"I4", 10000, "****"},
      {"I4", -1000, "****"},
      {"I5", 0, "    0"},
      {"I5", -9999, "-9999"},
      {"I5", 100000, "*****"},
      {"I2", 7, " 7"},
      {"F20.5", 123.456, "           123.45600"},
      {"F20.5", -1234.5, "         -1234.50000"},
      {"F20.5", 0.015625, "             0.01562"},
      {"F20.5", 12345678901234.5, "12345678901234.50000"},
      {"F20.5", -12345678901234.5, std::string(20, '*')},
      {"F20.5", 1.0e20, std::string(20, '*')},
      {"F20.5", -0.0, "            -0.00000"},
      {"F12.2", 0.125, "        0.12"},
      {"F12.2", 0.375, "        0.38"},
      {"F12.2", 2.675, "        2.67"},
      {"F12.2", 9.995, "        9.99"},
      {"F12.2", 9.9951, "       10.00"},
      {"F12.2", 0.004, "        0.00"},
      {"F12.2", -0.004, "       -0.00"},
      {"F12.2", -0.005, "       -0.01"},
      {"F12.2", 999999999.99, "999999999.99"},
      {"F12.2", -99999999.99, "-99999999.99"},
      {"F12.2", -999999999.99, std::string(12, '*')},
      {"ES14.6", 123.456, "  1.234560E+02"},
      {"ES14.6", -1.5e-7, " -1.500000E-07"},
      {"ES14.6", 0.0, "  0.000000E+00"},
      {"ES14.6", -0.0, " -0.000000E+00"},
      {"ES14.6", 9999999.5, "  1.000000E+07"},
      {"ES14.6", 0.00048828125, "  4.882812E-04"},
      {"ES14.6", 1.23456e100, "  1.234560+100"},
      {"ES14.6", 1.0e-300, "  1.000000-300"},
      {"ES14.6", -kMax, " -1.797693+308"},
      {"ES14.6", kMinSub, "  4.940656-324"},
      {"F12.2", kInf, "    Infinity"},
      {"F12.2", -kInf, "   -Infinity"},
      {"ES14.6", kNaN, "           NaN"},
      {"F8.2", kInf, "Infinity"},
      {"F8.2", -kInf, "    -Inf"},
      {"F6.2", kInf, "   Inf"},
      {"F6.2", -kInf, "  -Inf"},
  });
}

TEST(FieldEdit, IntegerLimits) {
  std::string out(11, '?');
  edit_integer(out.data(), 11, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(out, "-2147483648");
  out.assign(10, '?');
  edit_integer(out.data(), 10, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(out, "**********");
  edit_integer(out.data(), 10, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(out, "2147483647");
  check_cases({{"I1", 0, "0"}, {"I1", 9, "9"}, {"I1", -1, "*"}, {"I1", 10, "*"}});
}

// Fixed-point fields at the edges of their width, of the integer part and of rounding.
TEST(FieldEdit, FixedBoundaries) {
  check_cases({
      // An empty integer part: "0" before the point only when there is room for it.
      {"F4.2", 0.5, "0.50"},
      {"F3.2", 0.5, ".50"},
      {"F4.2", -0.5, "-.50"},
      {"F5.2", -0.5, "-0.50"},
      {"F3.2", -0.5, "***"},
      {"F2.2", 0.5, "**"},
      {"F3.2", 0.999, "***"},  // rounds to 1.00: four characters
      {"F4.2", 0.999, "1.00"},
      {"F3.2", 0.994, ".99"},
      // No decimals: the field ends with the point.
      {"F4.0", 0.3, "  0."},
      {"F1.0", 0.3, "."},
      {"F2.0", 0.7, "1."},
      {"F1.0", 0.7, "*"},
      {"F5.0", 2.5, "   2."},
      {"F5.0", 3.5, "   4."},
      {"F5.0", -0.5, "  -0."},
      // Exact halves go to the even digit; near-halves by their binary value.
      {"F4.1", 0.25, " 0.2"},
      {"F4.1", 0.75, " 0.8"},
      {"F4.1", -0.25, "-0.2"},
      {"F6.3", 1.0005, " 1.000"},  // binary value below the half
      {"F6.3", 1.0015, " 1.002"},  // binary value above the half
      {"F8.4", 0.00005, "  0.0001"},
      {"F8.4", 0.000049999, "  0.0000"},
      {"F8.4", -0.000049999, " -0.0000"},
      // The width exactly used, and one short.
      {"F7.2", -999.99, "-999.99"},
      {"F7.2", -999.995, "*******"},  // rounds to -1000.00 (binary value above the half)
      {"F7.2", 9999.99, "9999.99"},
      {"F7.2", 99999.99, "*******"},
      // Around 2^52 hundredths and 2^52 itself.
      {"F20.2", 45035996273704.5, "   45035996273704.50"},
      {"F20.2", 45035996273704.96875, "   45035996273704.97"},
      {"F20.2", 4503599627370496.0, " 4503599627370496.00"},
      {"F20.0", 9007199254740993.0, "   9007199254740992."},
      // Many decimals and tiny values.
      {"F30.25", 0.1, "   0.1000000000000000055511151"},
      {"F20.5", kMinSub, "             0.00000"},
      {"F20.5", -kMinSub, "            -0.00000"},
      {"F20.5", 1e-300, "             0.00000"},
      {"F30.22", 1.5e-22, "      0.0000000000000000000001"},  // binary value below the half
      {"F30.22", 2.5e-22, "      0.0000000000000000000002"},  // binary value below the half
      {"F30.22", 3.5e-22, "      0.0000000000000000000004"},  // binary value above the half
      // The largest doubles.
      {"F20.5", kMax, std::string(20, '*')},
      {"F20.5", -kMax, std::string(20, '*')},
  });
  // DBL_MAX written whole: 309 integer digits, the point, two decimals.
  std::string big(312, '?');
  edit_fixed(big.data(), 312, 2, kMax);
  EXPECT_EQ(big.substr(0, 17), "17976931348623157");
  EXPECT_EQ(big.substr(309), ".00");
}

TEST(FieldEdit, ScientificBoundaries) {
  check_cases({
      {"ES14.6", 1e99, "  1.000000E+99"},
      {"ES14.6", 1e100, "  1.000000+100"},
      {"ES14.6", -1e100, " -1.000000+100"},
      {"ES14.6", 1e-99, "  1.000000E-99"},
      {"ES14.6", 1e-100, "  1.000000-100"},
      {"ES14.6", 9.99999951e99, "  1.000000+100"},  // carry into three digits
      {"ES14.6", 9.9999994e99, "  9.999999E+99"},
      {"ES14.6", 9.9999996e-101, "  1.000000-100"},
      {"ES14.6", 9.9999996e-100, "  1.000000E-99"},
      {"ES14.6", 9.9999996, "  1.000000E+01"},
      {"ES14.6", 9.99999949, "  9.999999E+00"},
      {"ES14.6", 1.0, "  1.000000E+00"},
      {"ES14.6", 0.1, "  1.000000E-01"},
      {"ES14.6", 1.0000005, "  1.000001E+00"},  // binary value above the half
      {"ES14.6", 1.0000015, "  1.000001E+00"},  // binary value below the half
      {"ES14.6", 2.5000025, "  2.500002E+00"},  // binary value below the half
      {"ES14.6", 2.5000015, "  2.500002E+00"},  // binary value above the half
      {"ES14.6", 1234567.5, "  1.234568E+06"},  // exact half: to even
      {"ES14.6", 1234566.5, "  1.234566E+06"},  // exact half: to even
      {"ES14.6", 1e7, "  1.000000E+07"},
      {"ES14.6", 12345678.0, "  1.234568E+07"},
      {"ES14.6", 1e22, "  1.000000E+22"},
      {"ES14.6", 1e23, "  1.000000E+23"},
      {"ES14.6", 1e-16, "  1.000000E-16"},
      {"ES14.6", 1e-17, "  1.000000E-17"},
      {"ES14.6", -kMax, " -1.797693+308"},
      {"ES14.6", kMax, "  1.797693+308"},
      {"ES14.6", 2.2250738585072014e-308, "  2.225074-308"},  // smallest normal
      {"ES14.6", 2.225073858507201e-308, "  2.225074-308"},   // largest subnormal
      {"ES14.6", 1e-310, "  1.000000-310"},
      {"ES14.6", -kMinSub, " -4.940656-324"},
      // Narrow widths and other digit counts.
      {"ES10.3", -1.5e-7, "-1.500E-07"},
      {"ES9.3", -1.5e-7, "*********"},
      {"ES10.3", 1.5e100, " 1.500+100"},
      {"ES7.0", 123.0, " 1.E+02"},
      {"ES7.0", 150.0, " 2.E+02"},
      {"ES7.0", 250.0, " 2.E+02"},
      {"ES7.0", 950.0, " 1.E+03"},
      {"ES6.0", -950.0, "******"},
      {"ES24.16", 0.1, "  1.0000000000000001E-01"},
      {"ES24.16", 1.0 / 3.0, "  3.3333333333333331E-01"},
  });
}

TEST(FieldEdit, NonFiniteTextsByWidth) {
  check_cases({
      {"F3.1", kInf, "Inf"},
      {"F7.1", kInf, "    Inf"},
      {"F2.1", kInf, "**"},
      {"F3.1", -kInf, "***"},
      {"F4.1", -kInf, "-Inf"},
      {"F9.1", -kInf, "-Infinity"},
      {"F1.0", -kInf, "*"},
      {"F3.1", kNaN, "NaN"},
      {"F2.1", kNaN, "**"},
      {"F8.2", -kNaN, "     NaN"},
      {"ES14.6", kInf, "      Infinity"},
      {"ES14.6", -kInf, "     -Infinity"},
      {"ES8.1", -kInf, "    -Inf"},
      {"G24.8", kInf, "                Infinity"},
      {"G24.8", -kInf, "               -Infinity"},
      {"G24.8", kNaN, "                     NaN"},
      {"G24.8", -kNaN, "                     NaN"},
  });
}

TEST(FieldEdit, GeneralField) {
  check_cases({
      // One value per fixed-point form.
      {"G24.8", 0.5, "          0.50000000    "},
      {"G24.8", 1.0, "           1.0000000    "},
      {"G24.8", 10.145833333333334, "           10.145833    "},
      {"G24.8", 123.456, "           123.45600    "},
      {"G24.8", -1234.5678, "          -1234.5678    "},
      {"G24.8", 12345.678, "           12345.678    "},
      {"G24.8", 123456.785, "           123456.79    "},
      {"G24.8", 1234567.8, "           1234567.8    "},
      {"G24.8", 12345678.9, "           12345679.    "},
      // Zeros.
      {"G24.8", 0.0, "           0.0000000    "},
      {"G24.8", -0.0, "          -0.0000000    "},
      // Around B0 and B9, and values between.
      {"G24.8", 0.1, "          0.10000000    "},
      {"G24.8", 0.99999999, "          0.99999999    "},
      {"G24.8", 99999999.4, "           99999999.    "},
      // Exponent form.
      {"G24.8", 1.0e9, "          0.10000000E+10"},
      {"G24.8", 0.05, "          0.50000000E-01"},
      {"G24.8", 1.5e-10, "          0.15000000E-09"},
      {"G24.8", -2.5e20, "         -0.25000000E+21"},
      {"G24.8", 1.0e30, "          0.10000000E+31"},
      {"G24.8", 1.0e-100, "          0.10000000E-99"},
      {"G24.8", 1.0e-101, "          0.10000000-100"},
      {"G24.8", 1.0e99, "          0.10000000+100"},
      {"G24.8", 9.9999999e98, "          0.99999999E+99"},
      {"G24.8", kMax, "          0.17976931+309"},
      {"G24.8", -kMax, "         -0.17976931+309"},
      {"G24.8", kMinSub, "          0.49406565-323"},
      {"G24.8", -1e-300, "         -0.10000000-299"},
      {"G24.8", 0.0999999994, "          0.99999999E-01"},    // below B0
      {"G24.8", 0.0999999999, "          0.10000000    "},    // above B0, rounds up
      // Typical hydrograph values.
      {"G24.8", 30.4375, "           30.437500    "},
      {"G24.8", 0.000123, "          0.12300000E-03"},
      {"G24.8", -0.004, "         -0.40000000E-02"},
  });
}

// Each bound: the double just below it takes the lower form, the bound itself the upper.
TEST(FieldEdit, GeneralFieldAtEveryBound) {
  const char* below[10] = {
      "          0.99999999E-01", "          0.99999999    ", "           9.9999999    ",
      "           99.999999    ", "           999.99999    ", "           9999.9999    ",
      "           99999.999    ", "           999999.99    ", "           9999999.9    ",
      "           99999999.    "};
  const char* at[10] = {
      "          0.10000000    ", "           1.0000000    ", "           10.000000    ",
      "           100.00000    ", "           1000.0000    ", "           10000.000    ",
      "           100000.00    ", "           1000000.0    ", "           10000000.    ",
      "          0.10000000E+09"};
  for (int j = 0; j < 10; ++j) {
    const double b = kGeneralBounds[j];
    EXPECT_EQ(edit("G24.8", std::nextafter(b, 0.0)), below[j]) << "below B" << j;
    EXPECT_EQ(edit("G24.8", b), at[j]) << "B" << j;
    std::string neg = at[j];
    const std::size_t first = neg.find_first_not_of(' ');
    ASSERT_TRUE(first > 0 && first < neg.size());
    neg[first - 1] = '-';
    EXPECT_EQ(edit("G24.8", -b), neg) << "-B" << j;
  }
  // The bounds are the doubles nearest to their decimal texts, not products.
  EXPECT_EQ(kGeneralB8, 9999999.95);
  EXPECT_NE(kGeneralB8, 10000000.0 * 0.999999995);
}

// Single-precision values widen exactly to double, so the digits are the float's own.
TEST(FieldEdit, SinglePrecisionValuesKeepTheirOwnDigits) {
  check_cases({
      {"F13.7", static_cast<double>(12345.678f), "12345.6777344"},
      {"F10.6", static_cast<double>(0.1f), "  0.100000"},
      {"F16.2", static_cast<double>(12.3f * 86400.f), "      1062720.00"},
      {"F20.17", static_cast<double>(0.1f), " 0.10000000149011612"},
  });
}

// Random values of many magnitudes, exact halves among them: the fast path and the
// general conversion must agree character for character.
TEST(FieldEdit, FastPathAgreesWithGeneralConversion) {
  example::Rng rng(20240611, example::Stream::results);
  struct Item { unsigned w, d; };
  const Item fixed[] = {{12, 2}, {20, 5}, {13, 7}, {8, 2}, {16, 2}, {10, 6}, {8, 1}, {20, 0},
                        {30, 15}, {40, 22}, {5, 3}, {20, 8}};
  const Item sci[] = {{14, 6}, {10, 3}, {24, 14}, {8, 0}, {12, 4}, {20, 10}};
  // Powers of ten, the carries just below them and halves of the last digit, with
  // their neighbours: where the exponent is chosen and where rounding carries.
  std::vector<double> edges;
  for (int k = -25; k <= 25; ++k) {
    for (double base : {1.0, 9.9999995, 9.999999500000001, 9.99999995, 1.0000005, 1.5, 2.5}) {
      const double v = base * std::pow(10.0, k);
      edges.push_back(v);
      edges.push_back(std::nextafter(v, 0.0));
      edges.push_back(std::nextafter(v, kInf));
    }
  }
  std::string a(64, ' '), b(64, ' ');
  for (std::size_t i = 0; i < 60000 + edges.size(); ++i) {
    double x;
    if (i >= 60000)
      x = edges[i - 60000];
    else if (i % 3 == 0)
      // Exact binary fractions: integers in [-2e9, 2e9] (wider than between() takes)
      // over powers of two.
      x = std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng.next() % 4'000'000'001) - 2'000'000'000),
                     -rng.between(1, 40));
    else
      x = rng.uniform(1.0, 10.0) * std::pow(10.0, rng.between(-30, 30));
    if (i % 2) x = -x;
    for (const Item& it : fixed) {
      edit_fixed(a.data(), it.w, it.d, x);
      field_edit_general::edit_fixed(b.data(), it.w, it.d, x);
      ASSERT_EQ(a.substr(0, it.w), b.substr(0, it.w)) << "F" << it.w << "." << it.d << " of " << x;
    }
    for (const Item& it : sci) {
      edit_scientific(a.data(), it.w, it.d, x);
      field_edit_general::edit_scientific(b.data(), it.w, it.d, x);
      ASSERT_EQ(a.substr(0, it.w), b.substr(0, it.w)) << "ES" << it.w << "." << it.d << " of " << x;
    }
    edit_general(a.data(), x);
    field_edit_general::edit_general(b.data(), x);
    ASSERT_EQ(a.substr(0, 24), b.substr(0, 24)) << "G24.8 of " << x;
  }
}

// Where the field fits, the digits are those of the C library with the same precision.
TEST(FieldEdit, DigitsMatchTheCLibrary) {
  example::Rng rng(7, example::Stream::results);
  char mine[32], theirs[64];
  for (int i = 0; i < 20000; ++i) {
    double x = rng.uniform(1.0, 10.0) * std::pow(10.0, rng.between(-20, 7));
    if (i % 2) x = -x;
    edit_scientific(mine, 14, 6, x);
    std::snprintf(theirs, sizeof theirs, "%14.6E", x);
    ASSERT_EQ(std::string(mine, 14), theirs) << x;
    if (std::fabs(x) >= 1.0 && std::fabs(x) < 1e8) {
      edit_fixed(mine, 12, 2, x);
      std::snprintf(theirs, sizeof theirs, "%12.2f", x);
      ASSERT_EQ(std::string(mine, 12), theirs) << x;
      edit_fixed(mine, 20, 5, x);
      std::snprintf(theirs, sizeof theirs, "%20.5f", x);
      ASSERT_EQ(std::string(mine, 20), theirs) << x;
    }
  }
}

}  // namespace
