/*
 * Passes descriptor operations straight to POSIX and keeps no state between them; transfers and
 * seeks carry errno back inside the result.
 */
#include "common/file_access.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace common {

namespace {
FileResult result_of(ssize_t got) {
  // errno must be copied before another library call can overwrite it.
  if (got < 0) return {0, errno};
  return {static_cast<std::uint64_t>(got), 0};
}
}  // namespace

FileResult FileAccess::read(int fd, void* dst, std::size_t n) {
  ssize_t got;
  // A short count is returned as it is, and end of file gives value 0 with error 0.
  do { got = ::read(fd, dst, n); } while (got < 0 && errno == EINTR);
  return result_of(got);
}

FileResult FileAccess::read_at(int fd, void* dst, std::size_t n, std::uint64_t offset) {
  ssize_t got;
  // pread leaves the descriptor's own offset where it was.
  do { got = ::pread(fd, dst, n, static_cast<off_t>(offset)); } while (got < 0 && errno == EINTR);
  return result_of(got);
}

FileResult FileAccess::write(int fd, const void* src, std::size_t n) {
  ssize_t got;
  do { got = ::write(fd, src, n); } while (got < 0 && errno == EINTR);
  return result_of(got);
}

FileResult FileAccess::seek(int fd, std::int64_t offset, SeekFrom from) {
  // lseek reports the offset from the file start in both modes, so moving 0 from Here yields the
  // current position.
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), from == SeekFrom::Start ? SEEK_SET : SEEK_CUR);
  if (at < 0) return {0, errno};
  return {static_cast<std::uint64_t>(at), 0};
}

int FileAccess::truncate(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

bool FileAccess::is_regular_file(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void FileAccess::wait_until_ready(int fd, bool for_output) {
  pollfd p{fd, static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
  // No timeout; a hangup or error condition also ends the wait.
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

FileAccess& system_files() {
  static FileAccess files;
  return files;
}

}  // namespace common
