/*
 * Takes one time step from a listing that is read strictly in sequence. A call must consume its
 * whole step, because the next one starts where it stopped.
 */
#include "results/reach_listing.h"

#include "common/free_format_reader.h"
#include "common/record_format.h"
#include "results/statements.h"

namespace results {

void read_reach_listing_step(common::Channel& listing, common::Channel& console, ResultsState& s) {
  static const common::RecordFormat header_format("(A128)");
  static const common::RecordFormat echo_format("(1x,A128)");
  for (int line = 0; line < 8; ++line) {
    // Read in every year to reach the table behind it; each pass overwrites listing_header, so the
    // eighth line remains.
    common::read_formatted(listing, stmt::kReadListingHeader, header_format, s.listing_header);
    if (s.iyr == 1939)
      common::write_formatted(console, stmt::kEchoListingHeader, echo_format, s.listing_header);
  }
  ReachTable& r = s.reaches;
  // Values 12 to 16 are read as single-precision values and not kept.
  float unused[5] = {};
  // Eleven kept values and five unused ones make up a line's 16. Element k holds table line k + 1,
  // the 1-based position compute_point_values looks up.
  for (int k = 0; k < kReaches; ++k) {
    common::read_free_format(listing, stmt::kReadReachLine, r.slay[k], r.srow[k], r.scol[k],
                             r.seg[k], r.reach[k], r.fis[k], r.fta[k], r.fos[k], r.ovrnf[k],
                             r.precip[k], r.set[k], unused[0], unused[1], unused[2], unused[3],
                             unused[4]);
  }
}

}  // namespace results
