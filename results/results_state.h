#pragma once
// Everything a run of Pelmark or Pelvarro holds, in one struct allocated once at
// the start of the run: the results parameters, the zone mask, the per-cell arrays
// of one time step, the reach table, the loop's time labels and the yearly sums.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/binary_record_reader.h"
#include "common/grid.h"
#include "common/model_facts.h"
#include "common/text.h"

namespace results {

// The two deliverables share everything but the head file and the time labels.
enum class Variant { Pelmark, Pelvarro };

// Channel numbers (they show only in fault reports).
inline constexpr int kParameterUnit = 1;
inline constexpr int kWellUnit = 11;
inline constexpr int kRechargeUnit = 12;
inline constexpr int kEtUnit = 13;
inline constexpr int kCellBudgetUnit = 15;
inline constexpr int kListingUnit = 16;
inline constexpr int kHeadUnit = 17;
inline constexpr int kMaskUnit = 22;
inline constexpr int kHydrographUnit = 30;
inline constexpr int kSummaryUnit = 31;

inline constexpr int kMaxPoints = 20;
using common::kReaches;

// Hydrograph points, entry i - 1 for point i.
struct PointTable {
  std::array<common::Text<2>, kMaxPoints> arr;
  std::array<std::int32_t, kMaxPoints> hydlay{};
  std::array<std::int32_t, kMaxPoints> hydrow{};
  std::array<std::int32_t, kMaxPoints> hydcol{};
  std::array<std::int32_t, kMaxPoints> hydseg{};
  std::array<std::int32_t, kMaxPoints> hydrch{};
  std::array<common::Text<20>, kMaxPoints> hydlbl;
};

// One time step of the stream-reach listing, entry k - 1 for the k-th reach line.
struct ReachTable {
  std::array<std::int32_t, kReaches> slay{};
  std::array<std::int32_t, kReaches> srow{};
  std::array<std::int32_t, kReaches> scol{};
  std::array<std::int32_t, kReaches> seg{};
  std::array<std::int32_t, kReaches> reach{};
  std::array<double, kReaches> fis{};
  std::array<double, kReaches> fta{};
  std::array<double, kReaches> fos{};
  std::array<double, kReaches> ovrnf{};
  std::array<double, kReaches> precip{};
  std::array<double, kReaches> set{};
};

// Volumes of zone 1 in acre-feet since the start of the year, in column order.
struct YearSums {
  double sumw = 0.0;
  double sumr = 0.0;
  double sumet = 0.0;
  double sumsto = 0.0;
  double sumrtface = 0.0;
  double sumftface = 0.0;
  double sumfis = 0.0;
  double sumfta = 0.0;
  double sumfos = 0.0;
  double sumovrnf = 0.0;
  double sumprecip = 0.0;
  double sumstret = 0.0;
};

// Names of the model files, each the case name less its trailing blanks with its
// extension, cut to 80 characters.
struct ModelFileNames {
  common::Text<80> heads;
  common::Text<80> listing;
  common::Text<80> well;
  common::Text<80> recharge;
  common::Text<80> et;
  common::Text<80> cell_budget;
  common::Text<80> hydrograph;
  common::Text<80> summary;
};

struct ResultsState {
  explicit ResultsState(Variant v);

  Variant variant;

  // Results parameters.
  common::Text<80> case_name;
  common::Text<6> budget_switch;
  bool budget = false;
  common::Text<80> mask_name;
  std::int32_t iyr1 = 0;
  std::int32_t iyr2 = 0;
  std::int32_t nhyd = 0;
  PointTable points;
  ModelFileNames names;

  // Zone codes of the cells.
  common::Grid<std::int32_t> ibound{"ibound"};

  // Per-cell arrays of the current time step.
  common::Grid<double> heads{"heads"};
  common::Grid<double> well{"well"};
  common::Grid<double> rech{"rech"};
  common::Grid<double> et{"et"};
  common::Grid<double> storage{"storage"};
  common::Grid<double> ch{"ch"};
  common::Grid<double> rtface{"rtface"};
  common::Grid<double> ftface{"ftface"};

  ReachTable reaches;
  common::Text<160> listing_header;

  // The loop and the time labels of the hydrograph file.
  std::int32_t iyr = 0;
  std::int32_t imo = 0;
  std::int32_t istp = 0;
  std::int32_t kper = 0;
  std::int32_t kstp = 0;
  double PERTIM = 0.0;
  double TOTIM = 0.0;
  // Stored once as a double; the acre-foot factor derives from the stored value.
  double step_length = 0.0;
  double acre_foot_factor = 0.0;

  std::array<double, kMaxPoints> hydval{};
  YearSums sums;
  // The cells of zone 1 in row-major order, listed once after the mask is read:
  // each entry is the cell's offset in the grid with two marks, whether the cell
  // has a neighbour one column before and one row before.
  static constexpr std::uint32_t kHasLeft = 1u << 30;
  static constexpr std::uint32_t kHasFront = 1u << 31;
  static constexpr std::uint32_t kOffsetMask = kHasLeft - 1;
  std::array<std::uint32_t, common::kGridCells> zone1_cells{};
  std::size_t zone1_count = 0;

  // Readers of the open binary model files.
  std::optional<common::BinaryRecordReader> well_file;
  std::optional<common::BinaryRecordReader> recharge_file;
  std::optional<common::BinaryRecordReader> et_file;
  std::optional<common::BinaryRecordReader> cell_budget_file;
  std::optional<common::BinaryRecordReader> head_file;
};

// The state is large (nine per-cell arrays): it lives on the heap for the run.
std::unique_ptr<ResultsState> make_results_state(Variant variant);

}  // namespace results
