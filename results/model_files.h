#pragma once
// The files named after the case: the model's stream-reach listing, its four
// cell-by-cell budget files and its head file, and the two outputs, the hydrograph
// file and the annual budget summary. This type opens each of them as the run
// reaches it, holds them through the time steps and closes them at the end. The
// order of the opens shows (which fault comes first, which files get created), so
// each open is a call of its own, made at its place in the start-up.

#include <optional>
#include <string_view>

#include "common/binary_record_reader.h"
#include "common/channel.h"
#include "common/program_frame.h"
#include "common/text.h"

namespace results {

// Channel numbers (they show only in fault reports).
inline constexpr int kWellUnit = 11;
inline constexpr int kRechargeUnit = 12;
inline constexpr int kEtUnit = 13;
inline constexpr int kCellBudgetUnit = 15;
inline constexpr int kListingUnit = 16;
inline constexpr int kHeadUnit = 17;
inline constexpr int kHydrographUnit = 30;
inline constexpr int kSummaryUnit = 31;

// Names of the files, each the case name less its trailing blanks with its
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

// The case name less its trailing blanks followed by the extension, cut to 80.
common::Text<80> model_file_name(const common::Text<80>& case_name, std::string_view extension);

class ModelFiles {
 public:
  // `head_file`: the run has a head file (Pelmark), opened with the points.
  ModelFiles(common::ProgramFrame& frame, bool head_file);

  // After the budget switch is read: names every file after the case, opens the
  // listing and, with the budget switch, the four budget files.
  void open_inputs(const common::Text<80>& case_name, bool budget);
  // After a point count of 1 or more: the head file when the run has one, then the
  // hydrograph file, which is cut only when its first record is written.
  common::Channel& open_point_outputs();
  // After the zone mask, with the budget switch: the console line that names the
  // summary, then the summary opened emptied.
  common::Channel& open_summary();
  // The normal end: the budget files and the summary, the listing, then the head
  // file and the hydrograph file, each only when it was opened.
  void close();

  const ModelFileNames& names() const { return names_; }
  common::Channel& listing() { return *listing_; }
  common::BinaryRecordReader& well() { return *well_; }
  common::BinaryRecordReader& recharge() { return *recharge_; }
  common::BinaryRecordReader& et() { return *et_; }
  common::BinaryRecordReader& cell_budget() { return *cell_budget_; }
  common::BinaryRecordReader& heads() { return *heads_; }
  common::Channel& hydrograph() { return *hydrograph_; }
  common::Channel& summary() { return *summary_; }

 private:
  common::ProgramFrame& frame_;
  const bool head_file_;
  ModelFileNames names_;
  common::Channel* listing_ = nullptr;
  std::optional<common::BinaryRecordReader> well_;
  std::optional<common::BinaryRecordReader> recharge_;
  std::optional<common::BinaryRecordReader> et_;
  std::optional<common::BinaryRecordReader> cell_budget_;
  std::optional<common::BinaryRecordReader> heads_;
  common::Channel* hydrograph_ = nullptr;
  common::Channel* summary_ = nullptr;
};

}  // namespace results
