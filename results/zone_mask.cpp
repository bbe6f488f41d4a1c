#include "results/zone_mask.h"

#include <span>

#include "common/record_format.h"
#include "results/statements.h"

namespace results {

void read_zone_mask(common::ProgramFrame& frame, const common::Text<80>& mask_name,
                    common::Grid<std::int32_t>& ibound) {
  // The mask's record format is held in a text variable, as the mask layout has it.
  const common::Text<50> mask_format("(335i1)");
  const common::RecordFormat format(mask_format.view());

  common::Channel& in =
      frame.open(stmt::kOpenMask, kMaskUnit, mask_name.trimmed(), common::OpenMode::Default, common::Use::Input);
  for (int r = 1; r <= common::kGridRows; ++r) {
    std::span<std::int32_t> row(&ibound(1, r), common::kGridColumns);
    common::read_formatted(in, stmt::kReadMaskRow, format, row);
  }
  frame.close(stmt::kCloseMask, kMaskUnit);
}

}  // namespace results
