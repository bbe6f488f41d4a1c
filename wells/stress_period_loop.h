#pragma once
// The stress-period loop: copies the model well list period by period into the
// scenario well list, with the scenario engine's curtailment and augmentation
// wells, and writes the basin well list, the period count file and the annual
// console summary.

#include <cstdint>
#include <string_view>

#include "common/calendar.h"
#include "common/model_facts.h"
#include "common/program_frame.h"
#include "common/text.h"
#include "wells/cell_attributes.h"
#include "wells/period_well_store.h"
#include "wells/scenario_engine.h"
#include "wells/scenario_parameters.h"

namespace wells {

using common::kStressPeriods;

// Channels of the loop's files.
inline constexpr int kModelWellListUnit = 21;
inline constexpr int kScenarioListUnit = 22;
inline constexpr int kBasinListUnit = 23;
inline constexpr int kCountFileUnit = 24;

// The heading of the annual console summary, written once as one text item.
inline constexpr std::string_view kAnnualHeading =
    "i  iyr   sumPosRX47        sumRX47           sumRX47_jr    nwell_Vedrin            "
    "sumPosVedrin          sumVedrin             sumVedrin_jr          sumPos            "
    "sumNeg             sumAll              sumIncl           sumExcl            sumAug";

// Everything a run holds, in fixed storage for the whole run.
struct WellsRun {
  explicit WellsRun(bool every_input_well_in_layer_one) : layer_one(every_input_well_in_layer_one) {}

  const bool layer_one;  // Ostrund
  ScenarioParameters params;
  CellAttributes cells;
  ScenarioEngine engine{params, cells};
  PeriodWellStore store;

  // Values of the loop.
  common::Text<80> buffer;  // header line, then the count line's text, then the trailing line
  InputWell well{0, 0, 0, 0.0};
  std::int32_t isp = 0;
  std::int32_t itmp = 0;
  std::int32_t nwout = 0;
  std::int32_t nskip = 0;
  common::Calendar calendar;
  common::Text<7> label;

  common::Channel* model_list = nullptr;
  common::Channel* scenario_list = nullptr;
  common::Channel* basin_list = nullptr;
  common::Channel* count_file = nullptr;
};

// Runs the loop: the four opens, the head of the list, 817 periods, the closes.
void run_stress_periods(common::ProgramFrame& frame, WellsRun& run);

}  // namespace wells
