#pragma once
// Runs a built deliverable in a directory and captures what it wrote.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
};

// Path of a built program (Ostrelly, Brenlow, ...).
std::filesystem::path program_path(std::string_view name);

// The surroundings of a run that tests may change.
struct RunOptions {
  enum class Console {
    Captured,  // standard output goes to ProgramResult::out
    Closed,    // descriptor 1 is closed
    Full,      // /dev/full: every write fails with ENOSPC
    Unread,    // a pipe whose reading end is closed: every write fails with EPIPE
  };
  Console console = Console::Captured;
  bool error_stream_closed = false;
  long long file_size_limit = -1;  // bytes any file the run writes may reach; -1: no limit
  // A run still going after this long is killed, so a hang fails its test
  // (status -1) instead of stopping the suite.
  unsigned timeout_seconds = 120;
};

// Runs `program` with exactly `args` (the program name not included) in `dir`,
// with standard input reading nothing.
ProgramResult run_program(std::string_view program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir, const RunOptions& options = {});

std::string read_file(const std::filesystem::path& p);
// Throws std::runtime_error when the file cannot be written whole.
void write_file(const std::filesystem::path& p, std::string_view content);

// Turns "\n" into "\r\n": expected console and output records are easier to read
// written with plain line feeds.
std::string crlf(std::string_view lf_text);

// The real model files shared beside the project, when they are there.
std::filesystem::path real_file(std::string_view name);
bool has_real_files();

}  // namespace testing_support
