/*
 * Turns the parameter file on channel 1 into one ScenarioParameters value and echoes part of it on
 * the console. The records carry no keys, so the order of the reads is the file format. The
 * augmentation schedule is read only when its well count is positive.
 */
#include "wells/scenario_parameters.h"

#include <span>
#include <string>

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "wells/statements.h"

namespace wells {

ScenarioParameters read_scenario_parameters(common::ProgramFrame& frame) {
  using common::read_free_format;
  common::Channel& in = frame.channel(1);
  ScenarioParameters p;  // fresh: whatever the schedule's records leave unread stays zero

  read_free_format(in, stmt::kReadModelWellListName, p.model_well_list);
  read_free_format(in, stmt::kReadCellFileName, p.cell_attribute_file);
  read_free_format(in, stmt::kReadScenarioListName, p.scenario_well_list);
  read_free_format(in, stmt::kReadBasinListName, p.basin_well_list);
  read_free_format(in, stmt::kReadCountFileName, p.period_count_file);
  read_free_format(in, stmt::kReadMxwell, p.mxwell);
  read_free_format(in, stmt::kReadScenario, p.iscen, p.scenario_name);
  read_free_format(in, stmt::kReadStartAndFraction, p.iyrstart, p.frac);
  read_free_format(in, stmt::kReadNaug, p.naug);

  // With a count of 0 or less the schedule records are not read, and monaug stays zero, so
  // month_switched_on is false for every month.
  if (p.naug > 0) {
    // Both reads span the whole array, 12 switches and then one flow per year, however few wells
    // follow.
    read_free_format(in, stmt::kReadMonaug, std::span<std::int32_t>(p.monaug));
    read_free_format(in, stmt::kReadAugflow, std::span<double>(p.augflow));
    for (std::int32_t i = 1; i <= p.naug; ++i) {
      // The arrays hold ten wells; an eleventh faults before anything of it is read.
      common::check_bounds(stmt::kReadAugWell, "layaug", 1, i, 1, kMaxAugWells);
      // Well numbers start at 1 and indexes at 0: well 3 fills index 2.
      const auto k = static_cast<std::size_t>(i - 1);
      read_free_format(in, stmt::kReadAugWell, p.layaug[k], p.rowaug[k], p.colaug[k],
                       p.augfraction[k]);
    }
  }
  // The grid-cell attribute file uses channel 1 next, so it is released here.
  frame.close(stmt::kCloseParameterFile, 1);
  return p;
}

void write_parameter_echo(common::ProgramFrame& frame, const ScenarioParameters& p) {
  common::Channel& console = frame.console();
  common::write_free_format(console, stmt::kEchoMxwell, "mxwell = ", p.mxwell);
  std::string named = ": ";
  named += p.scenario_name.trimmed();
  common::write_free_format(console, stmt::kEchoScenario, "Scenario ", p.iscen, named);
}

}  // namespace wells
