// The zone mask, read as Pelmark reads it: 180 rows, each one record read with
// the format "(335i1)" held in a text variable, into ibound. Against the model
// of the rules: a digit is its zone, a blank or a comma is 0, a column beyond the
// end of its line is 0, any other character of the first 335 is the fault "Bad
// value during integer read", a lone CR ends a line like a LF, and a mask short
// of rows ends at "End of file".

#include <cstdint>
#include <memory>
#include <string>

#include "common/grid.h"
#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/record_model.h"
#include "fuzz/support/sandbox.h"
#include "results/results_program.h"
#include "results/statements.h"
#include "results/zone_mask.h"

namespace {

using fuzz_support::c_literal;
using fuzz_support::finding;

constexpr std::int32_t kUnset = -1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string mask(reinterpret_cast<const char*>(data), size);
  const auto& box = fuzz_support::Sandbox::fresh();
  box.write("p.par", "");
  box.write("mask", mask);

  // The model: the zones it gives, or the cause it ends with.
  static auto* want = new common::Grid<std::int32_t>("want");
  want->fill(kUnset);
  std::string cause;
  std::uint64_t pos = 0;
  for (int r = 1; r <= common::kGridRows && cause.empty(); ++r) {
    if (pos >= mask.size()) {
      cause = "End of file";
      break;
    }
    fuzz_support::RecordModel record(mask, pos);
    for (int c = 1; c <= common::kGridColumns; ++c) {
      std::string ch;
      std::int32_t zone = 0;
      if (record.take(&ch, 1) == 1) {
        if (ch[0] >= '0' && ch[0] <= '9') {
          zone = ch[0] - '0';
        } else if (ch[0] != ' ' && ch[0] != ',') {
          cause = "Bad value during integer read";
          break;
        }
      }
      (*want)(c, r) = zone;
    }
    record.skip_rest_of_line();
  }

  static const auto ibound = std::make_unique<common::Grid<std::int32_t>>("ibound");
  ibound->fill(kUnset);
  const auto run = fuzz_support::run_case("Pelmark", results::kStartupProfile, [&](common::ProgramFrame& f) {
    results::read_zone_mask(f, common::Text<80>("mask"), *ibound);
  });
  const std::string report =
      cause.empty() ? ""
                    : "At line " + std::to_string(results::stmt::kReadMaskRow) +
                          " of file Pelmark (unit = 22, file = 'mask')\n" + std::string(common::kCausePrefix) + cause + "\n";
  if (run.err != report)
    finding("the mask " + c_literal(mask) + "\n  expected: " + c_literal(report) + "\n  got:      " + c_literal(run.err));
  // Rows read before a fault keep their zones; the row the fault interrupts
  // keeps the columns before the bad character.
  for (int r = 1; r <= common::kGridRows; ++r)
    for (int c = 1; c <= common::kGridColumns; ++c)
      if ((*want)(c, r) != kUnset && (*ibound)(c, r) != (*want)(c, r))
        finding("the mask " + c_literal(mask) + ": zone of column " + std::to_string(c) + ", row " +
                std::to_string(r) + " is " + std::to_string((*ibound)(c, r)) + ", expected " +
                std::to_string((*want)(c, r)));
  return 0;
}
