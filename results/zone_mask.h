#pragma once
// The zone mask: 180 lines of 335 one-digit zone codes, line r being row r and
// character c column c, read into ibound.

#include <cstdint>

#include "common/grid.h"
#include "common/program_frame.h"
#include "common/text.h"

namespace results {

inline constexpr int kMaskUnit = 22;

// Opens the mask on channel 22, reads its 180 rows into ibound and closes it.
void read_zone_mask(common::ProgramFrame& frame, const common::Text<80>& mask_name,
                    common::Grid<std::int32_t>& ibound);

}  // namespace results
