#pragma once
// The stress-period loop: copies the model well list period by period into the
// scenario well list, with the scenario engine's curtailment and augmentation
// wells, and writes the basin well list, the period count file and the annual
// console summary.

#include <cstdint>
#include <string_view>

#include "common/model_facts.h"
#include "common/program_frame.h"
#include "common/text.h"
#include "wells/cell_attributes.h"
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

// The loop's files: the model well list, read, and the three lists it is copied into.
struct WellLists {
  common::Channel& model_list;
  common::Channel& scenario_list;
  common::Channel& basin_list;
  common::Channel& count_file;
};

// The values of the model well list's records. They are the run's own variables:
// a read changes only the values it stores, so a null value or a slash keeps what
// an earlier record gave: a well record the last well's (of the leading block or
// of an earlier period), a count line the last count, and the count line's text
// and the trailing line the buffer's content, header lines included.
struct ListRecords {
  common::Text<80> buffer;  // header line, then the count line's text, then the trailing line
  InputWell well{0, 0, 0, 0.0};
  std::int32_t itmp = 0;  // the count of the count line
};

// Opens the four files on channels 21 to 24, in that order.
WellLists open_well_lists(common::ProgramFrame& frame, const ScenarioParameters& p);

// The four header lines and the `mxwell` wells of the leading block, copied as
// they are (in Ostrund, layer 1) into the scenario well list.
void copy_list_head(const WellLists& lists, std::int32_t mxwell, bool every_input_well_in_layer_one,
                    ListRecords& records);

// The 817 periods, with the annual console summary; the scenario engine works
// on `p` and `cells`. Ostrund puts every well that it reads in layer 1.
void run_stress_periods(common::ProgramFrame& frame, const ScenarioParameters& p,
                        const CellAttributes& cells, const WellLists& lists,
                        bool every_input_well_in_layer_one, ListRecords& records);

// Closes the model well list, then the scenario well list. The basin list and the
// count file stay open until the run ends.
void close_well_lists(common::ProgramFrame& frame);

}  // namespace wells
