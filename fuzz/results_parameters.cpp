// The results parameter file and what follows it up to the time-step loop, as
// Pelmark or Pelvarro runs it: case name, budget switch, mask name, years, the
// hydrograph points with their step back, the opens of the model files and the
// outputs, the zone mask and the summary's header.
//
// The case is the parameter file, then (after a line "%%%%") the zone mask,
// written under the name that the parameter file's third record gives; its first
// byte picks the program. The case and mask names of the first three records
// have every '/' turned into '_', so that each file a case opens or creates lies
// in the case's own directory.

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/record_model.h"
#include "fuzz/support/sandbox.h"
#include "results/results_parameters.h"
#include "results/results_program.h"
#include "results/results_state.h"
#include "results/zone_budget.h"
#include "results/zone_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto variant = (data[0] & 1) ? results::Variant::Pelvarro : results::Variant::Pelmark;
  auto files = fuzz_support::parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 2);
  std::string& par = files[0];

  // Where the three whole-line records end, and the mask name they give.
  std::uint64_t pos = 0;
  std::string mask_name;
  for (std::size_t width : {80, 6, 80}) {
    if (pos >= par.size()) break;
    mask_name.clear();
    fuzz_support::RecordModel record(par, pos);
    record.take(&mask_name, width);
    record.skip_rest();
  }
  for (std::uint64_t i = 0; i < pos; ++i)
    if (par[i] == '/') par[i] = '_';
  mask_name = std::string(common::trim_trailing(fuzz_support::confined(mask_name)));

  const auto& box = fuzz_support::Sandbox::fresh();
  box.write("p.par", par);
  if (!mask_name.empty() && mask_name.find('\0') == std::string::npos && mask_name != "p.par" &&
      mask_name != "." && mask_name != "..")
    box.write(mask_name, files[1]);

  // A fresh state every case, in the same memory: five megabytes mapped anew each
  // time would cost more than the case.
  alignas(results::ResultsState) static unsigned char memory[sizeof(results::ResultsState)];
  struct Destroy {
    void operator()(results::ResultsState* p) const { p->~ResultsState(); }
  };
  const std::unique_ptr<results::ResultsState, Destroy> s(new (memory) results::ResultsState(variant));
  const char* program = variant == results::Variant::Pelmark ? "Pelmark" : "Pelvarro";
  const auto run = fuzz_support::run_case(program, results::kStartupProfile, [&](common::ProgramFrame& f) {
    results::read_results_parameters(f, *s);
    results::read_zone_mask(f, *s);
    results::list_zone1_cells(*s);
    results::open_budget_summary(f, *s);
  });
  if (run.status == 0) {
    // The outputs' header records, when they were written.
    for (const auto* name : {&s->names.hydrograph, &s->names.summary}) {
      const std::string n(name->trimmed());
      if (!n.empty() && n.find('\0') == std::string::npos) fuzz_support::check_records(n, box.read(n));
    }
  }
  return 0;
}
