#pragma once
// A file access that gives a file the behaviour of a pipe: reads deliver at most
// `chunk` bytes at a time, and the file cannot be positioned, every read at an
// offset and every seek failing with `error` (ESPIPE, as on a pipe, or another
// error number for a device that fails).

#include <cerrno>
#include <cstddef>

#include "common/file_access.h"

namespace testing_support {

class PipeLikeFiles : public common::FileAccess {
 public:
  explicit PipeLikeFiles(int error = ESPIPE, std::size_t chunk = 4096) : error_(error), chunk_(chunk) {}

  common::FileResult read(int fd, void* dst, std::size_t n) override {
    return FileAccess::read(fd, dst, n < chunk_ ? n : chunk_);
  }
  common::FileResult read_at(int, void*, std::size_t, std::uint64_t) override { return {0, error_}; }
  common::FileResult seek(int, std::int64_t, common::SeekFrom) override { return {0, error_}; }

 private:
  int error_;
  std::size_t chunk_;
};

}  // namespace testing_support
