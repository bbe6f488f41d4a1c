/*
 * Hands the Ostrelly start-up profile and wells::run_ostrelly to the shared program runner.
 */
#include "common/program_frame.h"
#include "wells/wells_run.h"

int main(int argc, char** argv) {
  common::ProgramFrame frame("Ostrelly", wells::kStartupProfile);
  return common::run_program(frame, argc, argv, wells::run_ostrelly);
}
