/*
 * Reads the run's parameters in file order and has the model files opened between the reads. The
 * case name and the budget switch must be known before open_inputs, and the point count before
 * open_point_outputs. read_point then fills one table entry per point, and the finished table
 * supplies the hydrograph headings.
 */
#include "results/results_parameters.h"

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/whole_line.h"
#include "results/hydrograph.h"
#include "results/statements.h"

namespace results {

using common::Text;

namespace {

// Point i (1-based): its type is read alone, the line stepped back, then the whole
// point read again by its type.
void read_point(common::Channel& in, common::Channel& console, PointTable& p, int i) {
  // A count above 20 faults here at point 21, before an entry is touched. This is what keeps nhyd
  // within the arrays for the later loops over the points.
  common::check_bounds(stmt::kPointIndex, "arr", 1, i, 1, kMaxPoints);
  const std::size_t e = static_cast<std::size_t>(i - 1);
  const std::int32_t number = i;

  // The read uses up the whole line for its single item; without the step back the fields would
  // come from the following line.
  common::read_free_format(in, stmt::kReadPointType, p.arr[e]);
  in.step_back_or_fault(stmt::kStepBackPoint);

  // Takes the type on the second read, only to get past it to the fields behind.
  Text<2> type_again;
  const std::string_view type = p.arr[e].view();
  // A line such as HD 1 40 25 LABEL gives hydlay 1, hydrow 40 and hydcol 25; SI and SO lines carry
  // segment and reach in place of row and column.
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

ResultsParameters read_results_parameters(common::ProgramFrame& frame, ModelFiles& files) {
  common::Channel& in = frame.channel(kParameterUnit);
  common::Channel& console = frame.console();
  ResultsParameters p;

  common::read_line(in, stmt::kReadCaseName, p.case_name);
  common::write_free_format(console, stmt::kEchoCaseName, "Scenario casename: ", p.case_name.trimmed());

  common::read_line(in, stmt::kReadBudgetSwitch, p.budget_switch);
  // The match is exact, so "budget" in lower case gives a run without the budget files.
  p.budget = p.budget_switch.view() == "BUDGET";
  files.open_inputs(p.case_name, p.budget);

  common::write_free_format(console, stmt::kPromptMaskName, "Mask filename: ");
  common::read_line(in, stmt::kReadMaskName, p.mask_name);
  common::write_free_format(console, stmt::kEchoMaskName, "Mask filename = ", p.mask_name.trimmed());

  common::write_free_format(console, stmt::kPromptYears, "First and last calendar year: ");
  common::read_free_format(in, stmt::kReadYears, p.iyr1, p.iyr2);
  common::write_free_format(console, stmt::kEchoYears, "read output from ", p.iyr1, " to ", p.iyr2);

  // The one read whose failure is not a fault: no points, and the run goes on.
  std::int32_t nhyd = 0;
  // Setting zero again makes the result independent of what a failed read leaves in nhyd.
  if (!common::try_read_free_format(in, stmt::kReadPointCount, nhyd)) nhyd = 0;
  p.nhyd = nhyd;

  // With a count of zero or less, neither the hydrograph file nor the head file is opened.
  if (p.nhyd >= 1) {
    common::Channel& hydrograph = files.open_point_outputs();
    for (int i = 1; i <= p.nhyd; ++i) read_point(in, console, p.points, i);
    // The header waits for the loop because its headings need the type and label of every point.
    write_hydrograph_header(hydrograph, p.points, p.nhyd);
  }

  frame.close(stmt::kCloseParameters, kParameterUnit);
  return p;
}

}  // namespace results
