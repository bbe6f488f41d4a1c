#pragma once
// The files the benchmarks measure on: example studies, written by the example
// generator's own code, and lines of free-format values shaped like the model's
// stream-reach listing.

#include <cstdint>
#include <filesystem>

#include "tools/example_plan.h"

namespace bench_support {

// Writes the study the plan asks for, saying where and how long it took; a file
// that cannot be written ends the benchmark.
void write_example_study(const example::Plan& plan);

// Lines of 16 values until the file holds at least `bytes`: 5 integers, then 11
// reals in the styles a model writes them (E formats of 4 and 3 decimals, zeros,
// fixed-point, 17 digits), each line ended by CR LF.
void write_listing_lines(const std::filesystem::path& path, std::uint64_t bytes);

}  // namespace bench_support
