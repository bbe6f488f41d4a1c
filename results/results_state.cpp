#include "results/results_state.h"

namespace results {

ResultsState::ResultsState(Variant v) : variant(v) {
  // Two stored steps: the step length first, then the acre-foot factor from it.
  step_length = common::kDaysPerMonth / common::kTimeStepsPerMonth;
  acre_foot_factor = step_length / common::kSquareFeetPerAcre;
}

std::unique_ptr<ResultsState> make_results_state(Variant variant) {
  return std::make_unique<ResultsState>(variant);
}

}  // namespace results
