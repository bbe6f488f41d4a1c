#include "results/reach_listing.h"

#include "common/free_format_reader.h"
#include "common/record_format.h"
#include "common/text.h"
#include "results/statements.h"

namespace results {

void read_reach_listing_step(common::Channel& listing, common::Channel* echo, ReachTable& r) {
  constexpr common::FormatView kHeaderFormat = common::fixed_format<"(A128)">;
  constexpr common::FormatView kEchoFormat = common::fixed_format<"(1x,A128)">;
  // Holds one header line at a time; nothing in these lines is interpreted.
  common::Text<160> listing_header;
  for (int line = 0; line < 8; ++line) {
    common::read_formatted(listing, stmt::kReadListingHeader, kHeaderFormat, listing_header);
    if (echo != nullptr) common::write_formatted(*echo, stmt::kEchoListingHeader, kEchoFormat, listing_header);
  }
  for (int k = 0; k < kReaches; ++k) {
    // The line's values pass through two small arrays, so that the read has three
    // items instead of twelve; a value that the read leaves unchanged (a null
    // value, an item after a slash) keeps the table's. Values 12 to 16 are
    // single-precision values that are read and not kept.
    std::int32_t ints[5] = {r.slay[k], r.srow[k], r.scol[k], r.seg[k], r.reach[k]};
    double reals[6] = {r.fis[k], r.fta[k], r.fos[k], r.ovrnf[k], r.precip[k], r.set[k]};
    common::read_free_format(listing, stmt::kReadReachLine, std::span<std::int32_t>(ints),
                             std::span<double>(reals), common::ItemRef::checked_floats(5));
    r.slay[k] = ints[0];
    r.srow[k] = ints[1];
    r.scol[k] = ints[2];
    r.seg[k] = ints[3];
    r.reach[k] = ints[4];
    r.fis[k] = reals[0];
    r.fta[k] = reals[1];
    r.fos[k] = reals[2];
    r.ovrnf[k] = reals[3];
    r.precip[k] = reals[4];
    r.set[k] = reals[5];
  }
}

}  // namespace results
