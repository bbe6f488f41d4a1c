#include "wells/stress_period_loop.h"

#include <memory>

#include "common/calendar.h"
#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/free_format_writer.h"
#include "common/grid.h"
#include "common/record_format.h"
#include "wells/period_well_store.h"
#include "wells/statements.h"

namespace wells {

namespace {

using common::fixed_format;
using common::FormatView;

// A header line of the model well list, read and copied.
constexpr FormatView kHeaderFormat = fixed_format<"(a50)">;

// A well record of the model well list, of the leading block or of a period.
void read_well(common::Channel& in, int statement, bool layer_one, InputWell& w) {
  common::read_free_format(in, statement, w.layer, w.row, w.column, w.q);
  if (layer_one) w.layer = 1;
}

// The `itmp` wells of a period through the engine, into `store`. Each well is
// read one ahead of its evaluation, so that the next well's cell is on its way
// from memory while this one is evaluated. A read that faults still comes after
// the evaluation of the well before it. Kept out of the period loop, as the
// writing of a period is, so that the loop over the wells has the registers to
// itself (inlined, it kept values of the period loop on the stack).
[[gnu::noinline]] void read_and_evaluate_wells(common::Channel& in, bool layer_one,
                                               std::int32_t itmp, std::int32_t iyr, InputWell& well,
                                               ScenarioEngine& engine, PeriodWellStore& store) {
  read_well(in, stmt::kReadPeriodWell, layer_one, well);
  for (std::int32_t n = 1; n <= itmp; ++n) {
    const InputWell w = well;
    if (n < itmp) {
      try {
        read_well(in, stmt::kReadPeriodWell, layer_one, well);
      } catch (const common::Fault&) {
        evaluate_input_well(engine, iyr, w, store);
        throw;
      }
      prefetch_cell(engine, well);
    }
    evaluate_input_well(engine, iyr, w, store);
  }
}

void write_annual_line(common::Channel& console, std::int32_t isp, std::int32_t iyr,
                       const ScenarioEngine& engine) {
  const AnnualSums& s = engine.sums;
  common::write_free_format(console, stmt::kWriteAnnualLine, isp, iyr, s.sumPosRX47, s.sumRX47,
                            s.sumRX47_jr, engine.nwell_Vedrin, s.sumPosVedrin, s.sumVedrin,
                            s.sumVedrin_jr, s.sumPos, s.sumNeg, s.sumAll, s.sumIncl, s.sumExcl,
                            s.sumAug);
}

// The counts of a period as its header and the count file show them.
struct PeriodCounts {
  std::int32_t itmp;   // as read
  std::int32_t nwout;  // `itmp` when 0 or less, else the wells stored
  std::int32_t nskip;  // `itmp` - `nwout` when `itmp` is positive, else 0
};

// The period headers (their text is the count line's), the counts and the stored
// wells: all of them to the scenario well list, those of the basin to the basin
// well list too.
[[gnu::noinline]] void write_period(const WellLists& lists, const common::Text<80>& text,
                                    const common::Text<7>& label, const PeriodCounts& c,
                                    const PeriodWellStore& store,
                                    const common::Grid<std::int32_t>& tzobsn) {
  constexpr FormatView kPeriodHeaderFormat = fixed_format<"(I5,X,A50,1x,a7)">;
  constexpr FormatView kCountsFormat = fixed_format<"(3i5,1x,a)">;
  constexpr FormatView kScenarioWellFormat = fixed_format<"(3I4,ES14.6)">;
  constexpr FormatView kBasinWellFormat = fixed_format<"(3I4,ES14.6,f12.2)">;
  common::Channel& scenario_list = lists.scenario_list;
  common::Channel& basin_list = lists.basin_list;
  common::write_formatted(scenario_list, stmt::kWriteScenarioHeader, kPeriodHeaderFormat, c.nwout,
                          text, label);
  common::write_formatted(basin_list, stmt::kWriteBasinHeader, kPeriodHeaderFormat, c.nwout, text,
                          label);
  common::write_formatted(lists.count_file, stmt::kWriteCounts, kCountsFormat, c.itmp, c.nwout,
                          c.nskip);
  // The store holds no well when `itmp` is 0 or less.
  const auto count = static_cast<std::size_t>(store.count);
  for (std::size_t n = 0; n < count; ++n) {
    const auto& loc = store.locwell[n];
    common::write_formatted(scenario_list, stmt::kWriteScenarioWell, kScenarioWellFormat, loc[0],
                            loc[1], loc[2], store.qwell[n]);
    // Input wells met the basin test when they were evaluated; augmentation
    // wells meet it here, with the first check of their cell.
    const bool in_basin = store.basin[n] != PeriodWellStore::kBasinUntested
                              ? store.basin[n] == 1
                              : tzobsn.at(stmt::kBasinTest, loc[2], loc[1]) == kVedrinBasin;
    if (in_basin)
      common::write_formatted(basin_list, stmt::kWriteBasinWell, kBasinWellFormat, loc[0], loc[1],
                              loc[2], store.qwell[n], store.afwell[n]);
  }
}

void copy_trailing_line(const WellLists& lists, common::Text<80>& buffer) {
  common::read_free_format(lists.model_list, stmt::kReadTrailingLine, buffer);
  common::write_free_format(lists.scenario_list, stmt::kWriteTrailingLine, buffer);
}

}  // namespace

WellLists open_well_lists(common::ProgramFrame& frame, const ScenarioParameters& p) {
  using common::OpenMode;
  using common::Use;
  common::Channel& model_list = frame.open(stmt::kOpenModelWellList, kModelWellListUnit,
                                           p.model_well_list.view(), OpenMode::Default, Use::Input);
  common::Channel& scenario_list = frame.open(stmt::kOpenScenarioList, kScenarioListUnit,
                                              p.scenario_well_list.view(), OpenMode::Default,
                                              Use::Output);
  common::Channel& basin_list = frame.open(stmt::kOpenBasinList, kBasinListUnit,
                                           p.basin_well_list.view(), OpenMode::Default,
                                           Use::Output);
  common::Channel& count_file = frame.open(stmt::kOpenCountFile, kCountFileUnit,
                                           p.period_count_file.view(), OpenMode::Default,
                                           Use::Output);
  return {model_list, scenario_list, basin_list, count_file};
}

void copy_list_head(const WellLists& lists, std::int32_t mxwell, bool every_input_well_in_layer_one,
                    ListRecords& records) {
  constexpr FormatView kLeadingWellFormat = fixed_format<"(3I4,F20.5)">;
  for (int line = 0; line < 4; ++line) {
    common::read_formatted(lists.model_list, stmt::kReadHeaderLine, kHeaderFormat, records.buffer);
    common::write_formatted(lists.scenario_list, stmt::kWriteHeaderLine, kHeaderFormat,
                            records.buffer);
  }
  InputWell& w = records.well;
  for (std::int32_t n = 0; n < mxwell; ++n) {
    read_well(lists.model_list, stmt::kReadLeadingWell, every_input_well_in_layer_one, w);
    common::write_formatted(lists.scenario_list, stmt::kWriteLeadingWell, kLeadingWellFormat,
                            w.layer, w.row, w.column, w.q);
  }
}

void run_stress_periods(common::ProgramFrame& frame, const ScenarioParameters& p,
                        const CellAttributes& cells, const WellLists& lists,
                        bool every_input_well_in_layer_one, ListRecords& records) {
  // The engine's totals and the period well store: on the heap, allocated once.
  // Store entries above its count are never read, so they need no clearing.
  const auto engine = std::make_unique<ScenarioEngine>(p, cells);
  const auto store = std::make_unique_for_overwrite<PeriodWellStore>();

  common::write_free_format(frame.console(), stmt::kWriteAnnualHeading, kAnnualHeading);
  common::Calendar calendar;
  annual_reset(*engine, calendar.iyr);

  for (std::int32_t isp = 1; isp <= kStressPeriods; ++isp) {
    if (calendar.advance()) annual_reset(*engine, calendar.iyr);
    const common::Text<7> label = calendar.label(stmt::kBuildLabel);
    period_start(*engine);

    common::read_free_format(lists.model_list, stmt::kReadCountLine, records.itmp, records.buffer);
    const std::int32_t itmp = records.itmp;
    store->clear();
    PeriodCounts counts{itmp, itmp, 0};
    if (itmp > 0) {
      read_and_evaluate_wells(lists.model_list, every_input_well_in_layer_one, itmp, calendar.iyr,
                              records.well, *engine, *store);
      augmentation_step(*engine, calendar.imo, calendar.iyr, *store);
      counts.nwout = store->count;
      counts.nskip = itmp - counts.nwout;
      if (calendar.imo == 12) {
        december_totals(*engine);
        write_annual_line(frame.console(), isp, calendar.iyr, *engine);
        if (calendar.iyr == kSnapshotYear) snapshot_1957(*engine);
      }
    }

    write_period(lists, records.buffer, label, counts, *store, cells.tzobsn);
    copy_trailing_line(lists, records.buffer);
  }
}

void close_well_lists(common::ProgramFrame& frame) {
  frame.close(stmt::kCloseModelWellList, kModelWellListUnit);
  frame.close(stmt::kCloseScenarioList, kScenarioListUnit);
}

}  // namespace wells
