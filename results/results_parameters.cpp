#include "results/results_parameters.h"

#include <string>

#include "common/binary_record_reader.h"
#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/whole_line.h"
#include "results/hydrograph.h"
#include "results/statements.h"

namespace results {

using common::Text;

namespace {

void build_names(ResultsState& s) {
  s.names.heads = model_file_name(s.case_name, ".hds");
  s.names.listing = model_file_name(s.case_name, ".sbd");
  s.names.well = model_file_name(s.case_name, ".wbd");
  s.names.recharge = model_file_name(s.case_name, ".rbd");
  s.names.et = model_file_name(s.case_name, ".ebd");
  s.names.cell_budget = model_file_name(s.case_name, ".cbb");
  s.names.hydrograph = model_file_name(s.case_name, ".hdo");
  s.names.summary = model_file_name(s.case_name, ".bgt");
}

void open_budget_files(common::ProgramFrame& frame, ResultsState& s) {
  s.well_file = common::open_binary(frame, stmt::kOpenWellBudget, kWellUnit, s.names.well.trimmed());
  s.recharge_file =
      common::open_binary(frame, stmt::kOpenRechargeBudget, kRechargeUnit, s.names.recharge.trimmed());
  s.et_file = common::open_binary(frame, stmt::kOpenEtBudget, kEtUnit, s.names.et.trimmed());
  s.cell_budget_file =
      common::open_binary(frame, stmt::kOpenCellBudget, kCellBudgetUnit, s.names.cell_budget.trimmed());
}

// Point i (1-based): its type is read alone, the line stepped back, then the whole
// point read again by its type.
void read_point(common::ProgramFrame& frame, ResultsState& s, int i) {
  common::check_bounds(stmt::kPointIndex, "arr", 1, i, 1, kMaxPoints);
  common::Channel& in = frame.channel(kParameterUnit);
  common::Channel& console = frame.console();
  PointTable& p = s.points;
  const std::size_t e = static_cast<std::size_t>(i - 1);
  const std::int32_t number = i;

  common::read_free_format(in, stmt::kReadPointType, p.arr[e]);
  in.step_back_or_fault(stmt::kStepBackPoint);

  Text<2> type_again;
  const std::string_view type = p.arr[e].view();
  if (type == "HD") {
    common::read_free_format(in, stmt::kReadHeadPoint, type_again, p.hydlay[e], p.hydrow[e],
                             p.hydcol[e], p.hydlbl[e]);
    common::write_free_format(console, stmt::kEchoHeadPoint, "hydrograph ", number, p.arr[e],
                              p.hydlay[e], p.hydrow[e], p.hydcol[e], p.hydlbl[e]);
  } else if (type == "SI" || type == "SO") {
    common::read_free_format(in, stmt::kReadReachPoint, type_again, p.hydlay[e], p.hydseg[e],
                             p.hydrch[e], p.hydlbl[e]);
    common::write_free_format(console, stmt::kEchoReachPoint, "hydrograph ", number, p.arr[e],
                              p.hydlay[e], p.hydseg[e], p.hydrch[e], p.hydlbl[e]);
  } else {
    common::write_free_format(console, stmt::kUndefinedPointType, "undefined type for hydrograph ",
                              number);
    common::end_run();
  }
}

}  // namespace

Text<80> model_file_name(const Text<80>& case_name, std::string_view extension) {
  std::string name(case_name.trimmed());
  name += extension;
  return Text<80>(name);
}

void read_results_parameters(common::ProgramFrame& frame, ResultsState& s) {
  common::Channel& in = frame.channel(kParameterUnit);
  common::Channel& console = frame.console();

  common::read_line(in, stmt::kReadCaseName, s.case_name);
  common::write_free_format(console, stmt::kEchoCaseName, "Scenario casename: ", s.case_name.trimmed());

  common::read_line(in, stmt::kReadBudgetSwitch, s.budget_switch);
  s.budget = s.budget_switch.view() == "BUDGET";

  build_names(s);
  frame.open(stmt::kOpenListing, kListingUnit, s.names.listing.trimmed(), common::OpenMode::Default,
             common::Use::Input);
  if (s.budget) open_budget_files(frame, s);

  common::write_free_format(console, stmt::kPromptMaskName, "Mask filename: ");
  common::read_line(in, stmt::kReadMaskName, s.mask_name);
  common::write_free_format(console, stmt::kEchoMaskName, "Mask filename = ", s.mask_name.trimmed());

  common::write_free_format(console, stmt::kPromptYears, "First and last calendar year: ");
  common::read_free_format(in, stmt::kReadYears, s.iyr1, s.iyr2);
  common::write_free_format(console, stmt::kEchoYears, "read output from ", s.iyr1, " to ", s.iyr2);

  s.points = PointTable{};
  if (s.variant == Variant::Pelvarro) s.heads.fill(0.0);

  // The one read whose failure is not a fault: no points, and the run goes on.
  std::int32_t nhyd = 0;
  if (!common::try_read_free_format(in, stmt::kReadPointCount, nhyd)) nhyd = 0;
  s.nhyd = nhyd;

  if (s.nhyd >= 1) {
    if (s.variant == Variant::Pelmark)
      s.head_file = common::open_binary(frame, stmt::kOpenHeads, kHeadUnit, s.names.heads.trimmed());
    frame.open(stmt::kOpenHydrograph, kHydrographUnit, s.names.hydrograph.trimmed(),
               common::OpenMode::Default, common::Use::Output);
    for (int i = 1; i <= s.nhyd; ++i) read_point(frame, s, i);
    write_hydrograph_header(frame.channel(kHydrographUnit), s);
  }

  frame.close(stmt::kCloseParameters, kParameterUnit);
}

}  // namespace results
