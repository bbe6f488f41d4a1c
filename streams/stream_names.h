#pragma once
// The stream-name file and the stream-name table `chstrm`.

#include <array>
#include <memory>
#include <string_view>

#include "common/program_frame.h"
#include "common/text.h"
#include "streams/scenario_parameters.h"

namespace streams {

// A stream name as the name lines give it.
using StreamName = common::Text<60>;

// Entry 1 at [0]; every entry starts as 60 blanks. Filled once, then only read.
struct StreamNames {
  std::array<StreamName, kReaches> chstrm;
};

// Opens the stream-name file on channel 1, passes over its first value and reads
// `numseg` name lines into the table; closes channel 1. The table is a third of a
// megabyte: on the heap, allocated once.
std::unique_ptr<const StreamNames> read_stream_names(common::ProgramFrame& frame,
                                                     const ScenarioParameters& p);

// Entry i (1 to 5705) of `chstrm` less its trailing blanks; checked against the
// table's bounds with the caller's statement number.
std::string_view stream_name(int statement, const StreamNames& names, long i);

}  // namespace streams
