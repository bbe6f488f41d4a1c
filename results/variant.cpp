/*
 * Fills or advances the TimeLabels that the driver carries through the run: Pelmark from the head
 * record pair, Pelvarro by counting at the run, month and step hooks.
 */
#include "results/variant.h"

#include "results/model_files.h"
#include "results/record_pairs.h"
#include "results/statements.h"

namespace results {

void Pelmark::read_heads(ModelFiles& files, common::Grid<double>& heads, TimeLabels& labels) const {
  constexpr HeadPairStatements kHeadPair{stmt::kHeadPairHeader, stmt::kHeadPairArray};
  read_head_pair(files.heads(), kHeadPair, heads, labels.kstp, labels.kper, labels.PERTIM, labels.TOTIM);
}

void Pelvarro::start_of_run(TimeLabels& labels) const {
  labels.kper = 0;
  labels.TOTIM = 0.0;
}

// The unsigned addition makes a kper of 2147483647 wrap to the lowest negative value instead of
// overflowing a signed integer, which would be undefined.
void Pelvarro::start_of_month(TimeLabels& labels) const {
  // The month count goes on from whatever a budget header left in kper.
  labels.kper = static_cast<std::int32_t>(static_cast<std::uint32_t>(labels.kper) + 1u);
  labels.PERTIM = 0.0;
}

void Pelvarro::start_of_step(TimeLabels& labels, std::int32_t istp) const {
  labels.kstp = istp;
  labels.PERTIM = labels.PERTIM + kStepLength;
  // Unlike PERTIM, TOTIM is not reset by the month.
  labels.TOTIM = labels.TOTIM + kStepLength;
}

}  // namespace results
