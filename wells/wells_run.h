#pragma once
// Ostrelly and Ostrund: one run of the well-pumping scenario builder.

#include "common/program_frame.h"

namespace wells {

// Start-up of Ostrelly and Ostrund.
inline constexpr common::StartupProfile kStartupProfile{"Usage: Tarnvik <parameter file>", 128, true};

// The run after the start-up, phase by phase: the parameter file and its echo, the
// grid-cell attributes, the loop's files, the head of the model well list, the
// 817 stress periods, the closes. Ostrund puts every well read from the model
// well list into layer 1.
void run_wells(common::ProgramFrame& frame, bool every_input_well_in_layer_one);

void run_ostrelly(common::ProgramFrame& frame);
void run_ostrund(common::ProgramFrame& frame);

}  // namespace wells
