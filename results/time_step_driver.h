#pragma once
// The time-step driver: year by year from iyr1 to iyr2, month by month, three
// steps a month; each step read from every open model file in a fixed order, then
// the hydrograph line and the zone budget, and after a year's last step its line
// of the annual budget summary.

#include <cstdint>

#include "common/channel.h"
#include "common/model_facts.h"
#include "results/model_files.h"
#include "results/results_parameters.h"
#include "results/variant.h"
#include "results/zone_budget.h"

namespace results {

// The rules of the model run's first year, 1939, in which the model begins in
// December: that year runs December only, and its steps alone echo the listing's
// header lines on the console. A year before it runs all twelve months.
struct RunYear {
  explicit constexpr RunYear(std::int32_t year)
      : iyr(year),
        first_month(year == common::kFirstYear ? common::kMonths : 1),
        echoes_listing_headers(year == common::kFirstYear) {}
  std::int32_t iyr;
  std::int32_t first_month;
  bool echoes_listing_headers;
};

// Runs every time step of the years asked for, reading the files that the start-up
// opened and writing the hydrograph lines and the year lines.
void run_time_steps(common::Channel& console, const ResultsParameters& par, const Variant& variant,
                    const ZoneBudget& zone_budget, ModelFiles& files);

}  // namespace results
