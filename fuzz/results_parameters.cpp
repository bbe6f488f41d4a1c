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
#include <optional>
#include <string>

#include "common/grid.h"
#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/record_model.h"
#include "fuzz/support/sandbox.h"
#include "results/model_files.h"
#include "results/results_parameters.h"
#include "results/results_program.h"
#include "results/variant.h"
#include "results/zone_budget.h"
#include "results/zone_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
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

  // One mask grid for every case: a fresh one would map and fill a quarter of a
  // megabyte each time. The mask read sets every cell of the rows it reads.
  static const auto ibound = std::make_unique<common::Grid<std::int32_t>>("ibound");
  static const results::Pelmark pelmark;
  static const results::Pelvarro pelvarro;
  const results::Variant& variant = (data[0] & 1) ? static_cast<const results::Variant&>(pelvarro) : pelmark;
  const char* program = (data[0] & 1) ? "Pelvarro" : "Pelmark";
  std::optional<results::ModelFiles> model_files;
  const auto run = fuzz_support::run_case(program, results::kStartupProfile, [&](common::ProgramFrame& f) {
    // As the run goes until its time steps.
    model_files.emplace(f, variant.has_head_file());
    const results::ResultsParameters par = results::read_results_parameters(f, *model_files);
    results::read_zone_mask(f, par.mask_name, *ibound);
    const results::ZoneBudget zone_budget(*ibound);
    if (par.budget) results::write_summary_header(model_files->open_summary());
  });
  if (run.status == 0) {
    // The outputs' header records, when they were written.
    for (const auto* name : {&model_files->names().hydrograph, &model_files->names().summary}) {
      const std::string n(name->trimmed());
      if (!n.empty() && n.find('\0') == std::string::npos) fuzz_support::check_records(n, box.read(n));
    }
  }
  return 0;
}
