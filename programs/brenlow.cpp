// Brenlow: builds a stream-inflow scenario from the model's stream-routing input.

#include "common/program_frame.h"
#include "streams/brenlow.h"

int main(int argc, char** argv) {
  common::ProgramFrame frame("Brenlow", streams::kStartupProfile);
  return common::run_program(frame, argc, argv, streams::run_brenlow);
}
