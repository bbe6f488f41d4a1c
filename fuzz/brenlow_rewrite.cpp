// Brenlow's run after its start-up: the stream-scenario parameters, the stream
// names and the rewrite of the stream-routing input, period by period, with the
// augmented block, its step back and its console log.
//
// The case is three files between lines "%%%%": the parameter file after its
// three file names (which the harness writes itself: 'model.sfr',
// 'scenario.sfr' and 'names.txt', so that every open stays in the case's own
// directory), the stream-name file and the model stream-routing input. When the
// run ends normally, or by a fault, the rewrite and the console must hold whole
// records only.

#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/sandbox.h"
#include "streams/brenlow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto files = fuzz_support::parts(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  const auto& box = fuzz_support::Sandbox::fresh();
  box.write("p.par", "'model.sfr'\n'scenario.sfr'\n'names.txt'\n" + files[0]);
  box.write("names.txt", files[1]);
  box.write("model.sfr", files[2]);
  fuzz_support::run_case("Brenlow", streams::kStartupProfile, streams::run_brenlow);
  fuzz_support::check_records("the rewrite", box.read("scenario.sfr"));
  return 0;
}
