#include "results/results_program.h"

#include <cstdint>
#include <memory>

#include "common/grid.h"
#include "results/model_files.h"
#include "results/results_parameters.h"
#include "results/time_step_driver.h"
#include "results/zone_budget.h"
#include "results/zone_mask.h"

namespace results {

void run_results(common::ProgramFrame& frame, const Variant& variant) {
  // The files named after the case: each opened where a phase below reaches it,
  // all closed at the end.
  ModelFiles files(frame, variant.has_head_file());

  // Parameters, with the opens of the listing, the budget files, the head file and
  // the hydrograph file at their places among the reads.
  const ResultsParameters par = read_results_parameters(frame, files);

  // Zone mask, and the cells of zone 1 that it gives the zone budget.
  const auto ibound = std::make_unique<common::Grid<std::int32_t>>("ibound");
  read_zone_mask(frame, par.mask_name, *ibound);
  const ZoneBudget zone_budget(*ibound);

  // Annual budget summary.
  if (par.budget) write_summary_header(files.open_summary());

  // Time steps, then the closes.
  run_time_steps(frame.console(), par, variant, zone_budget, files);
  files.close();
}

}  // namespace results
