#pragma once
// The files the benchmarks measure on: example studies, written by the example
// generator's own code, and lines of free-format values shaped like the model's
// stream-reach listing. Each is written by a child process, so that the
// benchmark's own process (and the children it forks to measure) keeps none of
// the writer's memory; a file that cannot be written ends the benchmark.

#include <cstdint>
#include <filesystem>

#include "tools/example_plan.h"

namespace bench_support {

// Writes the study the plan asks for, saying where and how long it took.
void write_example_study(const example::Plan& plan);

// How the reals of listing lines are written: in the styles a model writes them
// (E formats of 4 and 3 decimals, zeros, fixed-point, 17 digits), or every one in
// the E format of 4 decimals, between -400 and 1600.
enum class Reals { model_styles, e4 };

// Lines of 16 values until the file holds at least `bytes`: 5 integers, then 11
// reals, each line ended by CR LF.
void write_listing_lines(const std::filesystem::path& path, std::uint64_t bytes, Reals reals);

}  // namespace bench_support
