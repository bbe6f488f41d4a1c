#pragma once
// The results parameter file: case name, budget switch, mask name, years and the
// hydrograph points, with their console lines. The model files are opened at
// their places among these reads (their order shows), by the files' owner.

#include <array>
#include <cstdint>

#include "common/program_frame.h"
#include "common/text.h"
#include "results/model_files.h"

namespace results {

inline constexpr int kParameterUnit = 1;
inline constexpr int kMaxPoints = 20;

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

// Set by the parameter phase, only read afterwards.
struct ResultsParameters {
  common::Text<80> case_name;
  common::Text<6> budget_switch;
  bool budget = false;
  common::Text<80> mask_name;
  std::int32_t iyr1 = 0;
  std::int32_t iyr2 = 0;
  std::int32_t nhyd = 0;  // points 1 to nhyd (at most 20); 0 or less: none
  PointTable points;
};

// Reads records 1 to 5 and the point lines from channel 1 and closes it. Opens the
// listing and the budget files after record 2, the head file and the hydrograph
// file after record 5, and writes the hydrograph header line after the last
// point. A point of unknown type ends the run with its handled-failure line.
ResultsParameters read_results_parameters(common::ProgramFrame& frame, ModelFiles& files);

}  // namespace results
