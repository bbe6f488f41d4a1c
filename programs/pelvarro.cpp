// Pelvarro: Pelmark without the model head file; it counts its own time labels.

#include "common/program_frame.h"
#include "results/results_program.h"

int main(int argc, char** argv) {
  common::ProgramFrame frame("Pelvarro", results::kStartupProfile);
  return common::run_program(frame, argc, argv,
                             [](common::ProgramFrame& f) { results::run_results(f, results::Pelvarro{}); });
}
