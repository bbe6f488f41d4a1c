#pragma once
// The system calls that a connection makes on its file, behind one small
// interface. The system's own is the default; a test hands a channel another,
// which gives an input the behaviour of a pipe or makes a call fail, so that the
// production classes carry no test hook.

#include <cstddef>
#include <cstdint>

namespace common {

// What a call gave: its count of bytes (or the new offset) when `error` is 0,
// else the system's error number.
struct FileResult {
  std::uint64_t value = 0;
  int error = 0;
};

enum class SeekFrom { Start, Here };

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // Each call is retried by the access itself when a signal interrupts it; the
  // channel decides what every other error means.
  virtual FileResult read(int fd, void* dst, std::size_t n);
  virtual FileResult read_at(int fd, void* dst, std::size_t n, std::uint64_t offset);
  virtual FileResult write(int fd, const void* src, std::size_t n);
  virtual FileResult seek(int fd, std::int64_t offset, SeekFrom from);
  // 0 or the system's error number.
  virtual int truncate(int fd, std::uint64_t size);
  virtual bool is_regular_file(int fd);
  // Returns once the descriptor can be read (or written), for one that was left
  // non-blocking by whoever started the run.
  virtual void wait_until_ready(int fd, bool for_output);
};

// The system's own calls.
FileAccess& system_files();

}  // namespace common
