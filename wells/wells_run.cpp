#include "wells/wells_run.h"

#include <memory>

#include "wells/cell_attributes.h"
#include "wells/scenario_parameters.h"
#include "wells/stress_period_loop.h"

namespace wells {

void run_wells(common::ProgramFrame& frame, bool every_input_well_in_layer_one) {
  // Grids and the period well store: allocated once, held for the whole run.
  auto run = std::make_unique<WellsRun>(every_input_well_in_layer_one);
  read_scenario_parameters(frame, run->params);
  load_cell_attributes(frame, run->params.cell_attribute_file.view(), run->cells);
  run_stress_periods(frame, *run);
}

void run_ostrelly(common::ProgramFrame& frame) { run_wells(frame, false); }
void run_ostrund(common::ProgramFrame& frame) { run_wells(frame, true); }

}  // namespace wells
