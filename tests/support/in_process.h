#pragma once
// Runs a deliverable's body in this process, as its program would: the start-up
// on `args`, then the body, then the end of the run, inside `dir`, with the
// console and the error stream captured. Lets tests reach into a run (a test
// seam, a phase at a time) where running the built program cannot.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_frame.h"

namespace testing_support {

struct Captured {
  int status = -1;
  std::string out;
  std::string err;
};

Captured run_in_process(const std::filesystem::path& dir, std::string_view deliverable,
                        const common::StartupProfile& profile, const std::vector<std::string>& args,
                        const std::function<void(common::ProgramFrame&)>& body);

}  // namespace testing_support
