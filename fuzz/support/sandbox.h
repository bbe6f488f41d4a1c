#pragma once
// Cases that run a deliverable's phases in this process, inside a directory of
// their own: the files of a case are written there, the run's opens resolve
// there, and the directory is emptied before the next case.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_frame.h"
#include "tests/support/in_process.h"

namespace fuzz_support {

class Sandbox {
 public:
  // The directory of this process (made on first use, removed at exit), emptied.
  static const Sandbox& fresh();
  // The same directory as it stands.
  static const Sandbox& current();
  const std::filesystem::path& path() const { return path_; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;

  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

 private:
  Sandbox();
  ~Sandbox();
  void clear() const;
  std::filesystem::path path_;
};

// Runs `body` after the start-up on the parameter file `p.par` of the sandbox and
// checks how the run ended: status 0, or status 2 with a fault report of exactly
// two lines, a location line naming the deliverable and a cause line; and that
// the console holds whole records.
testing_support::Captured run_case(std::string_view deliverable, const common::StartupProfile& profile,
                                   const std::function<void(common::ProgramFrame&)>& body);

// Every record written ends with CR LF, and no record holds a line end of its
// own: so a CR only before a LF, a LF only after a CR.
void check_records(std::string_view what, std::string_view bytes);

// A file name from a case, kept inside the sandbox: every '/' becomes '_'.
std::string confined(std::string_view name);

// A case made of several files: the input's parts between separator lines
// "%%%%" (the last parts may be missing, then they are empty).
std::vector<std::string> parts(std::string_view input, std::size_t count);

}  // namespace fuzz_support
