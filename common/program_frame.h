#pragma once
// What every deliverable does around its own work: the start-up with its
// parameter file, the channel table, the three ends of a run.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/channel.h"

namespace common {

struct StartupProfile {
  std::string_view usage_line;
  std::size_t name_width;
  // true: "Error opening " followed by the name; false: the fixed line below.
  bool error_line_names_file;
  std::string_view fixed_error_line = "Error opening parameter file.";
};


// Statement numbers of the frame's own records.
inline constexpr int kStmtUsageLine = 1;
inline constexpr int kStmtOpenEcho = 2;
inline constexpr int kStmtErrorLine = 3;
inline constexpr int kStmtFinish = 4;

class ProgramFrame {
 public:
  static constexpr int kMaxUnit = 99;

  // Holds descriptors 0 to 2 first (any that is closed gets /dev/null and, for the
  // console, its writes fail). console_fd and error_fd let tests capture the two
  // streams.
  ProgramFrame(std::string_view deliverable, const StartupProfile& profile, int console_fd = 1,
               int error_fd = 2);
  ~ProgramFrame();

  std::string_view deliverable() const { return deliverable_; }
  const StartupProfile& profile() const { return profile_; }
  Channel& console() { return *console_; }

  // Default or replace open; faults when the file cannot be connected.
  Channel& open(int statement, int unit, std::string_view name, OpenMode mode, Use use,
                RecordKind kind = RecordKind::Text);
  // Existence-check open: false when the file does not exist or cannot be read.
  bool open_existing(int unit, std::string_view name);
  // The file receives what is still pending and is closed; the number is free again.
  void close(int statement, int unit);
  bool connected(int unit) const { return unit >= 0 && unit <= kMaxUnit && channels_[unit] != nullptr; }
  Channel& channel(int unit) { return *channels_[unit]; }

  // Start-up: argument check, "Open " echo, channel 1 on the parameter file.
  // Throws RunEnd when the run ends here (usage line or error line).
  void start_up(int argc, const char* const* argv);

  // Flushes and closes every connection, the console included.
  void finish(int statement);
  void finish_quietly() noexcept;
  // Writes the fault report to the error stream.
  void report(const struct Fault& fault) noexcept;

 private:
  std::string deliverable_;
  StartupProfile profile_;
  int error_fd_;
  std::unique_ptr<Channel> console_;
  std::array<std::unique_ptr<Channel>, kMaxUnit + 1> channels_;
};

// Runs a deliverable: start-up, then body, then the normal end. Returns the exit
// status: 0 for a normal end or a handled failure, 2 for a fault.
int run_program(ProgramFrame& frame, int argc, const char* const* argv,
                const std::function<void(ProgramFrame&)>& body);

// Ends the run with status 0 (after a handled failure has written its line).
[[noreturn]] void end_run();

}  // namespace common
