#pragma once
// Model calendar and the seasonal patterns that make example values move like
// real ones: irrigation pumping peaks in summer, snowmelt in early summer.

#include <array>
#include <cstdint>

#include "common/model_facts.h"
#include "tools/example_output.h"
#include "tools/example_random.h"
#include "tools/model_text.h"

namespace example {

constexpr int kPeriods = common::kStressPeriods;
using common::kFirstYear;
using common::kLastYear;
using common::kYears;

struct MonthYear {
  int month, year;
};

// Stress period 1 is December 1939, period 2 January 1940.
inline MonthYear period_date(int period) {
  if (period == 1) return {12, 1939};
  return {(period - 2) % 12 + 1, 1940 + (period - 2) / 12};
}
inline int period_of(int month, int year) { return year == 1939 ? 1 : (year - 1940) * 12 + month + 1; }

// Monthly factors, January first.
constexpr std::array<double, 12> kIrrigation = {0.02, 0.02, 0.08, 0.35, 0.95, 1.55,
                                                2.05, 1.85, 1.05, 0.35, 0.06, 0.02};
constexpr std::array<double, 12> kMunicipal = {0.85, 0.82, 0.86, 0.92, 1.05, 1.2,
                                               1.3,  1.28, 1.12, 0.95, 0.86, 0.84};
constexpr std::array<double, 12> kSnowmelt = {0.32, 0.33, 0.48, 0.95, 2.1, 2.45,
                                              1.3,  0.68, 0.47, 0.42, 0.37, 0.33};
constexpr std::array<double, 12> kRain = {0.35, 0.4, 0.8, 1.4, 1.9, 1.6,
                                          1.2,  1.1, 0.9, 0.6, 0.45, 0.3};
constexpr std::array<double, 12> kEvaporation = {0.05, 0.08, 0.25, 0.6, 1.1, 1.7,
                                                 2.0,  1.8,  1.2,  0.6, 0.2, 0.06};
// Irrigation months only (April to October).
constexpr std::array<double, 12> kDiversion = {0, 0, 0, 0.6, 1.1, 1.4, 1.5, 1.3, 0.9, 0.4, 0, 0};

// Wet and dry years: one factor per calendar year 1939 to 2007.
inline std::array<double, kYears> year_factors(std::uint64_t seed) {
  Rng rng(seed, Stream::climate);
  std::array<double, kYears> f{};
  double carry = 1.0;
  for (auto& v : f) {
    carry = 0.6 * carry + 0.4 * rng.uniform(0.55, 1.45);
    v = carry;
  }
  return f;
}

inline double year_factor(const std::array<double, kYears>& f, int year) {
  return f[static_cast<std::size_t>(year - kFirstYear)];
}

// The augmentation flows of a parameter file, cfs: one a year, ten a line, none
// before 1965 and none in about one year in seven.
inline void write_augmentation_flows(Writer& f, Rng& rng) {
  model_text::for_each_schedule_year([&](int year, bool ends_line) {
    double flow = year < 1965 || rng.chance(0.15) ? 0.0 : rng.uniform(4, 45);
    f.fixed(flow, 1, 7);
    if (ends_line) f.eol();
  });
  f.put("    augmentation flow, cfs, 1939-2007");
  f.eol();
}

}  // namespace example
