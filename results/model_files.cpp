/*
 * Builds the file names of a case and opens and closes those files through the program frame.
 * open_inputs has to run first, since the later opens take their names from names_, which it
 * fills. A null channel pointer or an empty optional reader marks a file that was not opened, and
 * close goes by these marks.
 */
#include "results/model_files.h"

#include <string>

#include "common/free_format_writer.h"
#include "results/statements.h"

namespace results {

using common::Text;

// A 78-character case name with ".hds" makes 82 characters, so only ".h" of the extension is kept.
Text<80> model_file_name(const Text<80>& case_name, std::string_view extension) {
  std::string name(case_name.trimmed());
  name += extension;
  return Text<80>(name);
}

ModelFiles::ModelFiles(common::ProgramFrame& frame, bool head_file) : frame_(frame), head_file_(head_file) {}

void ModelFiles::open_inputs(const Text<80>& case_name, bool budget) {
  // The head, hydrograph and summary names are set here too, although their files are opened later
  // or not at all.
  names_.heads = model_file_name(case_name, ".hds");
  names_.listing = model_file_name(case_name, ".sbd");
  names_.well = model_file_name(case_name, ".wbd");
  names_.recharge = model_file_name(case_name, ".rbd");
  names_.et = model_file_name(case_name, ".ebd");
  names_.cell_budget = model_file_name(case_name, ".cbb");
  names_.hydrograph = model_file_name(case_name, ".hdo");
  names_.summary = model_file_name(case_name, ".bgt");

  listing_ = &frame_.open(stmt::kOpenListing, kListingUnit, names_.listing.trimmed(), common::OpenMode::Default,
                          common::Use::Input);
  // Without the budget switch the four readers stay empty, which close later relies on.
  if (!budget) return;
  well_ = common::open_binary(frame_, stmt::kOpenWellBudget, kWellUnit, names_.well.trimmed());
  recharge_ = common::open_binary(frame_, stmt::kOpenRechargeBudget, kRechargeUnit, names_.recharge.trimmed());
  et_ = common::open_binary(frame_, stmt::kOpenEtBudget, kEtUnit, names_.et.trimmed());
  cell_budget_ = common::open_binary(frame_, stmt::kOpenCellBudget, kCellBudgetUnit, names_.cell_budget.trimmed());
}

common::Channel& ModelFiles::open_point_outputs() {
  if (head_file_) heads_ = common::open_binary(frame_, stmt::kOpenHeads, kHeadUnit, names_.heads.trimmed());
  hydrograph_ = &frame_.open(stmt::kOpenHydrograph, kHydrographUnit, names_.hydrograph.trimmed(),
                             common::OpenMode::Default, common::Use::Output);
  return *hydrograph_;
}

common::Channel& ModelFiles::open_summary() {
  // The line goes out before the open, so the console already names the summary if the open fails.
  common::write_free_format(frame_.console(), stmt::kEchoSummaryName, "write flow budget summary to ",
                            names_.summary.trimmed());
  summary_ = &frame_.open(stmt::kOpenSummary, kSummaryUnit, names_.summary.trimmed(), common::OpenMode::Replace,
                          common::Use::Output);
  return *summary_;
}

void ModelFiles::close() {
  // open_inputs opens the four budget files together, so well_ stands for all of them.
  if (well_) {
    frame_.close(stmt::kCloseWellBudget, kWellUnit);
    frame_.close(stmt::kCloseRechargeBudget, kRechargeUnit);
    frame_.close(stmt::kCloseEtBudget, kEtUnit);
    frame_.close(stmt::kCloseCellBudget, kCellBudgetUnit);
  }
  if (summary_ != nullptr) frame_.close(stmt::kCloseSummary, kSummaryUnit);
  // This close needs no test because open_inputs opens the listing with or without the budget
  // switch.
  frame_.close(stmt::kCloseListing, kListingUnit);
  if (heads_) frame_.close(stmt::kCloseHeads, kHeadUnit);
  if (hydrograph_ != nullptr) frame_.close(stmt::kCloseHydrograph, kHydrographUnit);
}

}  // namespace results
