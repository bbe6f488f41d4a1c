// Whole-line text reads and the step back. The whole-line read (which hands back a
// view of the line where it lies in the channel's buffer) must take the same
// characters as a read with the record format "(a)" into a text variable of the
// same length, and leave the channel at the same place; both must agree with the
// model of the record rules, and a step back after either must go where the
// model says. The file arrives whole or in pieces; in pieces it cannot be
// positioned, so a step back may fail there once the line has left the buffer,
// and the case ends at that point.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/whole_line.h"
#include "common/record_format.h"
#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/record_model.h"

namespace {

using fuzz_support::finding;
using fuzz_support::c_literal;
using fuzz_support::Raised;

constexpr int kStatement = 77;

struct Step {
  bool step_back;
  std::size_t length;  // of the text variable
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Step> steps(in.ConsumeIntegralInRange<std::size_t>(1, 32));
  for (Step& s : steps) {
    s.step_back = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    s.length = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? in.ConsumeIntegralInRange<std::size_t>(1, 70000)
                                                            : in.ConsumeIntegralInRange<std::size_t>(1, 300);
  }
  std::vector<std::size_t> pieces;
  if (in.ConsumeBool())
    for (int i = in.ConsumeIntegralInRange<int>(1, 24); i > 0; --i)
      pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 100));
  const std::string file = in.ConsumeRemainingBytesAsString();

  auto open = [&] {
    return pieces.empty() ? fuzz_support::memory_channel(file) : fuzz_support::piecewise_channel(file, pieces);
  };
  auto by_view = open();
  auto by_format = open();
  static const common::RecordFormat whole_line("(a)");
  std::uint64_t pos = 0;

  auto differ = [&](std::size_t i, const std::string& what, const std::string& want, const std::string& got) {
    finding("step " + std::to_string(i + 1) + " of " + std::to_string(steps.size()) + " (" + what + ") in " +
            c_literal(file) + (pieces.empty() ? "" : " (in pieces)") + "\n  expected: " + want + "\n  got:      " + got);
  };

  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.step_back) {
      const std::uint64_t want = fuzz_support::step_back_target(file, pos);
      const int a = by_view->input().step_back();
      const int b = by_format->input().step_back();
      if (a == 0 && by_view->input().offset() != want)
        differ(i, "step back after line views", std::to_string(want), std::to_string(by_view->input().offset()));
      if (b == 0 && by_format->input().offset() != want)
        differ(i, "step back after \"(a)\" reads", std::to_string(want), std::to_string(by_format->input().offset()));
      if ((a != 0 || b != 0) && pieces.empty())
        differ(i, "step back in a positionable file", "status 0", std::to_string(a) + " and " + std::to_string(b));
      if (a != 0 || b != 0) return 0;  // the run would end here
      pos = want;
      continue;
    }
    // The model: the line's first n characters, blank-filled.
    std::string want;
    Raised want_raised;
    if (pos >= file.size()) {
      want_raised = {true, {kStatement, fuzz_support::kUnit, std::string(fuzz_support::kInputName), "End of file"}};
    } else {
      fuzz_support::RecordModel r(file, pos);
      r.take(&want, s.length);
      r.skip_rest();
    }
    want.resize(s.length, ' ');

    std::vector<char> spill(s.length);
    std::string viewed;
    Raised a;
    try {
      viewed = std::string(common::read_line(*by_view, kStatement, spill));
    } catch (const common::Fault& f) {
      a = {true, f};
    }
    std::string formatted(s.length, '~');
    Raised b;
    try {
      common::read_formatted(*by_format, kStatement, whole_line, std::span<char>(formatted));
    } catch (const common::Fault& f) {
      b = {true, f};
    }
    if (!(a == want_raised)) differ(i, "line view: fault", describe(want_raised), describe(a));
    if (!(b == want_raised)) differ(i, "\"(a)\" read: fault", describe(want_raised), describe(b));
    if (want_raised.any) return 0;
    if (viewed.size() > s.length) differ(i, "line view: length", std::to_string(s.length), std::to_string(viewed.size()));
    viewed.resize(s.length, ' ');
    if (viewed != want) differ(i, "line view of " + std::to_string(s.length), c_literal(want), c_literal(viewed));
    if (formatted != want) differ(i, "\"(a)\" read of " + std::to_string(s.length), c_literal(want), c_literal(formatted));
    if (by_view->input().offset() != pos)
      differ(i, "position after the line view", std::to_string(pos), std::to_string(by_view->input().offset()));
    if (by_format->input().offset() != pos)
      differ(i, "position after the \"(a)\" read", std::to_string(pos), std::to_string(by_format->input().offset()));
  }
  return 0;
}
