// Pelmark: hydrographs and the annual zone budget of one scenario's model output.

#include "common/program_frame.h"
#include "results/results_program.h"

int main(int argc, char** argv) {
  common::ProgramFrame frame("Pelmark", results::kStartupProfile);
  return common::run_program(frame, argc, argv,
                             [](common::ProgramFrame& f) { results::run_results(f, results::Pelmark{}); });
}
