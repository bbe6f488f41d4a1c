#pragma once
// The well-scenario parameter file: the whole configuration of one run of Ostrelly
// or Ostrund. Set once by its read, only read afterwards.

#include <array>
#include <cstdint>

#include "common/model_facts.h"
#include "common/program_frame.h"
#include "common/text.h"

namespace wells {

inline constexpr int kMaxAugWells = 10;
inline constexpr int kFirstFlowYear = common::kFirstYear;
inline constexpr int kLastFlowYear = common::kLastYear;
inline constexpr int kFlowYears = common::kYears;

struct ScenarioParameters {
  common::Text<80> model_well_list;
  common::Text<80> cell_attribute_file;
  common::Text<80> scenario_well_list;
  common::Text<80> basin_well_list;
  common::Text<80> period_count_file;
  std::int32_t mxwell = 0;
  std::int32_t iscen = 0;
  common::Text<128> scenario_name;
  std::int32_t iyrstart = 0;
  double frac = 0.0;
  std::int32_t naug = 0;
  // Augmentation schedule: switch by month 1..12 (index 0 is January), flow in
  // cubic feet per second by year 1939..2007.
  std::array<std::int32_t, 12> monaug{};
  std::array<double, kFlowYears> augflow{};
  // Augmentation wells 1..naug (index 0 is well 1).
  std::array<std::int32_t, kMaxAugWells> layaug{};
  std::array<std::int32_t, kMaxAugWells> rowaug{};
  std::array<std::int32_t, kMaxAugWells> colaug{};
  std::array<double, kMaxAugWells> augfraction{};

  double flow_of_year(std::int32_t year) const { return augflow[static_cast<std::size_t>(year - kFirstFlowYear)]; }
  bool month_switched_on(std::int32_t month) const { return monaug[static_cast<std::size_t>(month - 1)] == 1; }
};

// Reads the file on channel 1 (opened by the start-up) and closes the channel.
ScenarioParameters read_scenario_parameters(common::ProgramFrame& frame);

// The two echo lines of the parameters on the console.
void write_parameter_echo(common::ProgramFrame& frame, const ScenarioParameters& p);

}  // namespace wells
