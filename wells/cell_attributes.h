#pragma once
// The grid-cell attributes: per-cell flags and codes that decide which wells the
// scenario rules may touch. Filled once from the grid-cell attribute file, then
// only read.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/grid.h"
#include "common/program_frame.h"

namespace wells {

inline constexpr std::int32_t kVedrinBasin = 50;  // `tzobsn` of the Vedrin basin
inline constexpr std::int32_t kRx47District = 1;  // `inrx47` of the RX47 district

struct CellAttributes {
  common::Grid<std::int32_t> inrx47{"inrx47"};
  common::Grid<std::int32_t> tzobsn{"tzobsn"};
  common::Grid<std::int32_t> vdblzelo{"vdblzelo"};
  common::Grid<std::int32_t> vddist{"vddist"};
  common::Grid<std::int32_t> ialluv{"ialluv"};
  common::Grid<std::int32_t> qebsol1{"qebsol1"};
  common::Grid<std::int32_t> qebsol2{"qebsol2"};
  common::Grid<std::int32_t> sfr_kq1{"sfr_kq1"};
  common::Grid<std::int32_t> sfr_kq2{"sfr_kq2"};
  common::Grid<std::int32_t> sfr_kq3{"sfr_kq3"};
  common::Grid<std::int32_t> fosk_1mi{"fosk_1mi"};
  common::Grid<std::int32_t> fosk_2mi{"fosk_2mi"};
};

inline constexpr int kCellRecords = common::kGridRows * common::kGridColumns;  // 60,300

// Opens the file on channel 1 by `name` (trailing blanks dropped), reads its header
// and its 60,300 cell records, and closes the channel. The twelve grids (2.9 MB)
// are on the heap, allocated once; a cell that no record names keeps zeros.
std::unique_ptr<const CellAttributes> load_cell_attributes(common::ProgramFrame& frame,
                                                           std::string_view name);

}  // namespace wells
