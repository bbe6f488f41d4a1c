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
  // Opens the files named after the case at their places in the phases below and
  // closes them at the end.
  ModelFiles files(frame, variant.has_head_file());
  const ResultsParameters par = read_results_parameters(frame, files);

  const auto ibound = std::make_unique<common::Grid<std::int32_t>>("ibound");
  read_zone_mask(frame, par.mask_name, *ibound);
  const ZoneBudget zone_budget(*ibound);
  if (par.budget) write_summary_header(files.open_summary());

  run_time_steps(frame.console(), par, variant, zone_budget, files);
  files.close();
}

}  // namespace results
