/*
 * Runs the phases of one scenario build in file order; the two entry points differ only in the
 * layer flag they pass.
 */
#include "wells/wells_run.h"

#include <memory>

#include "wells/cell_attributes.h"
#include "wells/scenario_parameters.h"
#include "wells/stress_period_loop.h"

namespace wells {

void run_wells(common::ProgramFrame& frame, bool every_input_well_in_layer_one) {
  const ScenarioParameters params = read_scenario_parameters(frame);
  write_parameter_echo(frame, params);
  const std::unique_ptr<const CellAttributes> cells =
      load_cell_attributes(frame, params.cell_attribute_file.view());
  const WellLists lists = open_well_lists(frame, params);
  // One set of records serves both the list head and the periods, because a null value in a
  // period's record keeps what an earlier record, even a leading one, stored.
  ListRecords records;
  copy_list_head(lists, params.mxwell, every_input_well_in_layer_one, records);
  run_stress_periods(frame, params, *cells, lists, every_input_well_in_layer_one, records);
  close_well_lists(frame);
}

void run_ostrelly(common::ProgramFrame& frame) { run_wells(frame, false); }
void run_ostrund(common::ProgramFrame& frame) { run_wells(frame, true); }

}  // namespace wells
