/*
 * Runs a body through common::run_program inside the test process, with two files in `dir` as its
 * output and error descriptors, then returns their contents with the status. The working directory
 * belongs to the whole process, so it is switched to `dir` only for the run.
 */
#include "tests/support/in_process.h"

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/program_runner.h"

namespace testing_support {

Captured run_in_process(const std::filesystem::path& dir, std::string_view deliverable,
                        const common::StartupProfile& profile, const std::vector<std::string>& args,
                        const std::function<void(common::ProgramFrame&)>& body) {
  const std::string out_path = (dir / "..stdout").string();
  const std::string err_path = (dir / "..stderr").string();
  // Opened before the directory changes and read after it is restored, so a relative `dir`
  // resolves alike both times.
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string program(deliverable);
  std::vector<const char*> argv{program.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  Captured c;
  {
    // The block destroys the frame while `dir` is still current and both descriptors are open.
    common::ProgramFrame frame(deliverable, profile, out, err);
    c.status = common::run_program(frame, static_cast<int>(argv.size()), argv.data(), body);
  }
  std::filesystem::current_path(old);
  ::close(out);
  ::close(err);
  c.out = read_file(out_path);
  c.err = read_file(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return c;
}

}  // namespace testing_support
