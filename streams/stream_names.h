#pragma once
// The stream-name file and the stream-name table `chstrm`.

#include <string_view>

#include "common/program_frame.h"
#include "streams/stream_scenario.h"

namespace streams {

// Opens the stream-name file on channel 1, passes over its first value and reads
// `numseg` name lines into `chstrm`; closes channel 1.
void read_stream_names(common::ProgramFrame& frame, StreamScenario& s);

// Entry i (1 to 5705) of `chstrm` less its trailing blanks; checked against the
// table's bounds with the caller's statement number.
std::string_view stream_name(int statement, const StreamScenario& s, long i);

}  // namespace streams
