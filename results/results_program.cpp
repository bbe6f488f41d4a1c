/*
 * Runs the phases in order of need on one heap-held state: the parameters name the mask, the mask
 * gives the zone 1 list, and the time loop sums over it.
 */
#include "results/results_program.h"

#include "results/results_parameters.h"
#include "results/time_step_driver.h"
#include "results/zone_budget.h"
#include "results/zone_mask.h"

namespace results {

void run_results(common::ProgramFrame& frame, Variant variant) {
  std::unique_ptr<ResultsState> state = make_results_state(variant);
  ResultsState& s = *state;
  read_results_parameters(frame, s);
  read_zone_mask(frame, s);
  list_zone1_cells(s);
  open_budget_summary(frame, s);
  run_time_steps(frame, s);
  close_model_files(frame, s);
}

}  // namespace results
