#include "wells/cell_attributes.h"

#include <array>

#include "common/fault.h"
#include "common/free_format_reader.h"
#include "common/text.h"
#include "wells/statements.h"

namespace wells {

namespace {

constexpr int kKeptFields = 12;

// One cell record as the read fills it. Row and column carry over from one record
// to the next, so a record that leaves them unchanged names the cell before it.
struct CellRecord {
  std::int32_t field1 = 0;
  std::int32_t row = 0;
  std::int32_t column = 0;
  common::Text<7> field4;
  double field5 = 0.0;
  double field6 = 0.0;
  double surfelev = 0.0;
  std::int32_t ibound = 0;
  std::int32_t alluv = 0;
  std::int32_t field13 = 0;
  std::int32_t field14 = 0;
  std::int32_t qebsol3 = 0;
  std::int32_t qebsol4 = 0;
  // The twelve kept fields in record order: 9, 10, 12, 15 to 18, 21 to 25.
  std::array<std::int32_t, kKeptFields> kept{};
  std::array<common::Grid<std::int32_t>*, kKeptFields> arrays{};
};

// Called by the read once fields 1 to 6 are in: the cell must lie in the grid
// (the fault names `surfelev`, the field read next), and the kept fields start
// from the cell's values, so that a field the record leaves unchanged keeps them.
void enter_cell(void* context) {
  auto& r = *static_cast<CellRecord*>(context);
  common::check_bounds(stmt::kReadCellRecord, "surfelev", 2, r.row, 1, common::kGridRows);
  common::check_bounds(stmt::kReadCellRecord, "surfelev", 1, r.column, 1, common::kGridColumns);
  for (int k = 0; k < kKeptFields; ++k) r.kept[k] = (*r.arrays[k])(r.column, r.row);
}

// Called once fields 2 and 3 name the cell: starts fetching its values of the
// twelve arrays, which a file in any cell order finds out of cache, so that they
// are at hand when enter_cell needs them three fields later.
void prefetch_cell(void* context) {
  auto& r = *static_cast<CellRecord*>(context);
  if (r.row < 1 || r.row > common::kGridRows || r.column < 1 || r.column > common::kGridColumns) return;
  for (auto* a : r.arrays) __builtin_prefetch(&(*a)(r.column, r.row), 1);
}

}  // namespace

std::unique_ptr<const CellAttributes> load_cell_attributes(common::ProgramFrame& frame,
                                                           std::string_view name) {
  // The grids' own constructors set every cell to zero: nothing to value-initialize.
  auto cells = std::make_unique_for_overwrite<CellAttributes>();
  common::Channel& in = frame.open(stmt::kOpenCellFile, 1, name, common::OpenMode::Default,
                                   common::Use::Input);

  common::Text<128> header;
  common::read_free_format(in, stmt::kReadCellHeader, header);

  CellRecord r;
  CellAttributes& c = *cells;
  r.arrays = {&c.inrx47,  &c.tzobsn,  &c.vdblzelo, &c.vddist,  &c.ialluv,   &c.qebsol1,
              &c.qebsol2, &c.sfr_kq1, &c.sfr_kq2,  &c.sfr_kq3, &c.fosk_1mi, &c.fosk_2mi};
  using common::ItemRef;
  auto& k = r.kept;
  const ItemRef items[] = {
      r.field1,   r.row,    r.column, ItemRef::call_point(prefetch_cell, &r),
      r.field4,   r.field5, r.field6, ItemRef::call_point(enter_cell, &r),
      r.surfelev, r.ibound, k[0],     k[1],
      r.alluv,    k[2],     r.field13, r.field14,
      k[3],       k[4],     k[5],     k[6],
      r.qebsol3,  r.qebsol4, k[7],    k[8],
      k[9],       k[10],    k[11]};

  for (int n = 0; n < kCellRecords; ++n) {
    common::read_list(in, stmt::kReadCellRecord, items);
    for (int f = 0; f < kKeptFields; ++f) (*r.arrays[f])(r.column, r.row) = r.kept[f];
  }
  frame.close(stmt::kCloseCellFile, 1);
  return cells;
}

}  // namespace wells
