#include "wells/stress_period_loop.h"

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/record_format.h"
#include "wells/statements.h"

namespace wells {

namespace {

using common::fixed_format;
using common::FormatView;

// A header line of the model well list, read and copied.
constexpr FormatView kHeaderFormat = fixed_format<"(a50)">;

// ---- Phases, in run order.

void open_files(common::ProgramFrame& frame, WellsRun& run) {
  using common::OpenMode;
  using common::Use;
  const ScenarioParameters& p = run.params;
  run.model_list = &frame.open(stmt::kOpenModelWellList, kModelWellListUnit,
                               p.model_well_list.view(), OpenMode::Default, Use::Input);
  run.scenario_list = &frame.open(stmt::kOpenScenarioList, kScenarioListUnit,
                                  p.scenario_well_list.view(), OpenMode::Default,
                                  Use::Output);
  run.basin_list = &frame.open(stmt::kOpenBasinList, kBasinListUnit, p.basin_well_list.view(),
                               OpenMode::Default, Use::Output);
  run.count_file = &frame.open(stmt::kOpenCountFile, kCountFileUnit, p.period_count_file.view(),
                               OpenMode::Default, Use::Output);
}

// Header lines and leading block, copied as they are (in Ostrund, layer 1).
void copy_list_head(WellsRun& run) {
  constexpr FormatView kLeadingWellFormat = fixed_format<"(3I4,F20.5)">;
  for (int line = 0; line < 4; ++line) {
    common::read_formatted(*run.model_list, stmt::kReadHeaderLine, kHeaderFormat, run.buffer);
    common::write_formatted(*run.scenario_list, stmt::kWriteHeaderLine, kHeaderFormat, run.buffer);
  }
  InputWell& w = run.well;
  for (std::int32_t n = 0; n < run.params.mxwell; ++n) {
    common::read_free_format(*run.model_list, stmt::kReadLeadingWell, w.layer, w.row, w.column, w.q);
    if (run.layer_one) w.layer = 1;
    common::write_formatted(*run.scenario_list, stmt::kWriteLeadingWell, kLeadingWellFormat, w.layer,
                            w.row, w.column, w.q);
  }
}

void write_annual_line(common::ProgramFrame& frame, const WellsRun& run) {
  const AnnualSums& s = run.engine.sums;
  common::write_free_format(frame.console(), stmt::kWriteAnnualLine, run.isp, run.calendar.iyr,
                            s.sumPosRX47, s.sumRX47, s.sumRX47_jr, run.engine.nwell_Vedrin,
                            s.sumPosVedrin, s.sumVedrin, s.sumVedrin_jr, s.sumPos, s.sumNeg,
                            s.sumAll, s.sumIncl, s.sumExcl, s.sumAug);
}

void read_period_well(WellsRun& run, InputWell& w) {
  common::read_free_format(*run.model_list, stmt::kReadPeriodWell, w.layer, w.row, w.column, w.q);
  if (run.layer_one) w.layer = 1;
}

// The count line and, for a positive count, its wells through the engine.
void read_and_evaluate_period(common::ProgramFrame& frame, WellsRun& run) {
  common::read_free_format(*run.model_list, stmt::kReadCountLine, run.itmp, run.buffer);
  run.nwout = run.itmp;
  run.nskip = 0;
  run.store.clear();
  if (run.itmp <= 0) return;

  const common::Calendar& cal = run.calendar;
  // Each well is read one ahead of its evaluation, so that the next well's cell is
  // on its way from memory while this one is evaluated. A read that faults still
  // comes after the evaluation of the well before it.
  read_period_well(run, run.well);
  for (std::int32_t n = 1; n <= run.itmp; ++n) {
    const InputWell w = run.well;
    if (n < run.itmp) {
      try {
        read_period_well(run, run.well);
      } catch (const common::Fault&) {
        evaluate_input_well(run.engine, cal.iyr, w, run.store);
        throw;
      }
      prefetch_cell(run.engine, run.well);
    }
    evaluate_input_well(run.engine, cal.iyr, w, run.store);
  }
  augmentation_step(run.engine, cal.imo, cal.iyr, run.store);
  run.nwout = run.store.count;
  run.nskip = run.itmp - run.nwout;
  if (cal.imo == 12) {
    december_totals(run.engine);
    write_annual_line(frame, run);
    if (cal.iyr == kSnapshotYear) snapshot_1957(run.engine);
  }
}

// Period headers, counts, the stored wells and the trailing line.
void write_period(WellsRun& run) {
  constexpr FormatView kPeriodHeaderFormat = fixed_format<"(I5,X,A50,1x,a7)">;
  constexpr FormatView kCountsFormat = fixed_format<"(3i5,1x,a)">;
  constexpr FormatView kScenarioWellFormat = fixed_format<"(3I4,ES14.6)">;
  constexpr FormatView kBasinWellFormat = fixed_format<"(3I4,ES14.6,f12.2)">;
  common::write_formatted(*run.scenario_list, stmt::kWriteScenarioHeader, kPeriodHeaderFormat,
                          run.nwout, run.buffer, run.label);
  common::write_formatted(*run.basin_list, stmt::kWriteBasinHeader, kPeriodHeaderFormat, run.nwout,
                          run.buffer, run.label);
  common::write_formatted(*run.count_file, stmt::kWriteCounts, kCountsFormat, run.itmp, run.nwout,
                          run.nskip);
  if (run.itmp > 0) {
    const PeriodWellStore& s = run.store;
    const common::Grid<std::int32_t>& tzobsn = run.cells.tzobsn;
    for (std::size_t n = 0; n < static_cast<std::size_t>(s.count); ++n) {
      const auto& loc = s.locwell[n];
      common::write_formatted(*run.scenario_list, stmt::kWriteScenarioWell, kScenarioWellFormat,
                              loc[0], loc[1], loc[2], s.qwell[n]);
      // Input wells met the basin test when they were evaluated; augmentation
      // wells meet it here, with the first check of their cell.
      const bool in_basin = s.basin[n] != PeriodWellStore::kBasinUntested
                                ? s.basin[n] == 1
                                : tzobsn.at(stmt::kBasinTest, loc[2], loc[1]) == kVedrinBasin;
      if (in_basin)
        common::write_formatted(*run.basin_list, stmt::kWriteBasinWell, kBasinWellFormat, loc[0],
                                loc[1], loc[2], s.qwell[n], s.afwell[n]);
    }
  }
  common::read_free_format(*run.model_list, stmt::kReadTrailingLine, run.buffer);
  common::write_free_format(*run.scenario_list, stmt::kWriteTrailingLine, run.buffer);
}

}  // namespace

void run_stress_periods(common::ProgramFrame& frame, WellsRun& run) {
  open_files(frame, run);
  copy_list_head(run);

  common::write_free_format(frame.console(), stmt::kWriteAnnualHeading, kAnnualHeading);
  run.calendar = common::Calendar{};
  annual_reset(run.engine, run.calendar.iyr);

  for (run.isp = 1; run.isp <= kStressPeriods; ++run.isp) {
    if (run.calendar.advance()) annual_reset(run.engine, run.calendar.iyr);
    run.label = run.calendar.label(stmt::kBuildLabel);
    period_start(run.engine);
    read_and_evaluate_period(frame, run);
    write_period(run);
  }

  // The basin list and the count file stay open until the run ends.
  frame.close(stmt::kCloseModelWellList, kModelWellListUnit);
  frame.close(stmt::kCloseScenarioList, kScenarioListUnit);
}

}  // namespace wells
