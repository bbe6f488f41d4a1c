#include "common/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fault.h"

namespace common {

namespace {
constexpr std::size_t kInputBlock = 256 * 1024;
constexpr std::size_t kFlushThreshold = 256 * 1024;
// A step back needs the line before the read position; a refill keeps up to this
// much of it so that a line at hand can be read again without positioning the file.
constexpr std::size_t kKeepLimit = 64 * 1024;
constexpr std::size_t kBinaryReadAhead = 4096;
}  // namespace

Channel::Channel(int unit, int fd, std::string name, Access access, RecordKind kind,
                 bool cut_pending, bool owns_fd)
    : unit_(unit),
      fd_(fd),
      name_(std::move(name)),
      access_(access),
      kind_(kind),
      cut_pending_(cut_pending),
      owns_fd_(owns_fd) {
  in_.resize(kInputBlock);
  cur = lim = in_.data();
}

Channel::~Channel() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

std::uint64_t Channel::offset() const { return in_base_ + static_cast<std::uint64_t>(cur - in_.data()); }

namespace {
// A descriptor that the run did not open may have been left non-blocking by
// whoever started it: wait until it is ready rather than fail.
void wait_until_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}
}  // namespace

std::size_t Channel::read_some(int statement, char* dst, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, dst, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_until_ready(fd_, POLLIN);
      continue;
    }
    raise_fault(statement, *this, system_error_text(errno));
  }
}

// Moves what must stay (the unread bytes when keep_unread, and the line before the
// read position) to the front of the buffer and reads more after it.
void Channel::keep_and_read(int statement, bool keep_unread) {
  char* base = in_.data();
  std::size_t pos = static_cast<std::size_t>(cur - base);
  std::size_t end = static_cast<std::size_t>(lim - base);
  // The line that holds the byte two before the read position, with the line
  // feed before it: a step back must see where the line starts, also on an input
  // that cannot be positioned.
  std::size_t keep = pos;
  if (pos >= 2) {
    std::size_t floor = pos > kKeepLimit ? pos - kKeepLimit : 0;
    std::size_t i = pos - 2;
    for (;;) {
      if (base[i] == '\n') { keep = i; break; }
      if (i == floor) { keep = (floor == 0 && in_base_ == 0) ? 0 : pos; break; }
      --i;
    }
  } else if (in_base_ == 0) {
    keep = 0;
  }
  std::size_t from = keep;
  std::size_t to = keep_unread ? end : pos;
  std::size_t kept = to - from;
  if (from > 0) {
    std::memmove(base, base + from, kept);
    in_base_ += from;
  }
  if (in_.size() - kept < kInputBlock / 2) {
    in_.resize(in_.size() * 2);
    base = in_.data();
  }
  std::size_t got = read_some(statement, base + kept, in_.size() - kept);
  cur = base + (pos - from);
  lim = base + kept + got;
}

bool Channel::refill(int statement) {
  keep_and_read(statement, false);
  return cur != lim;
}

bool Channel::fill_more(int statement) {
  std::size_t before = static_cast<std::size_t>(lim - cur);
  keep_and_read(statement, true);
  return static_cast<std::size_t>(lim - cur) > before;
}

int Channel::step_back() {
  if (injected_step_back_error_ != 0) {
    int e = injected_step_back_error_;
    injected_step_back_error_ = 0;
    return e;
  }
  const std::uint64_t pos = offset();
  if (pos == 0) return 0;
  if (pos == 1) {
    if (in_base_ == 0) { cur = in_.data(); return 0; }
  }
  char* base = in_.data();
  // Search backwards from the byte two before the read position.
  std::uint64_t search = pos - 2;  // offset of the next byte to look at
  bool found = false;
  std::uint64_t target = 0;
  if (pos >= 2) {
    while (search >= in_base_) {
      if (base[search - in_base_] == '\n') { found = true; target = search + 1; break; }
      if (search == 0) break;
      --search;
    }
    if (!found && search >= in_base_) {
      target = 0;  // reached the start of the file inside the buffer
      found = true;
    }
    if (!found) {
      // The line began before the buffer: read the file backwards.
      char block[4096];
      std::uint64_t hi = in_base_ < search + 1 ? in_base_ : search + 1;  // bytes [.., hi) still to search
      while (!found) {
        if (hi == 0) { found = true; target = 0; break; }
        std::uint64_t lo = hi > sizeof block ? hi - sizeof block : 0;
        std::size_t len = static_cast<std::size_t>(hi - lo);
        ssize_t got;
        do { got = ::pread(fd_, block, len, static_cast<off_t>(lo)); } while (got < 0 && errno == EINTR);
        if (got < 0) return errno;
        if (static_cast<std::size_t>(got) != len) return EIO;
        for (std::size_t i = len; i-- > 0;) {
          if (block[i] == '\n') { found = true; target = lo + i + 1; break; }
        }
        hi = lo;
      }
    }
  }
  if (target >= in_base_) {
    cur = base + (target - in_base_);
    return 0;
  }
  if (::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) return errno;
  in_base_ = target;
  cur = lim = base;
  return 0;
}

void Channel::step_back_or_fault(int statement) {
  int e = step_back();
  if (e != 0) raise_fault(statement, *this, system_error_text(e));
}

std::size_t Channel::read_bytes(int statement, void* dst, std::size_t n) {
  char* out = static_cast<char*>(dst);
  std::size_t done = 0;
  std::size_t avail = static_cast<std::size_t>(lim - cur);
  if (avail > 0) {
    std::size_t take = avail < n ? avail : n;
    std::memcpy(out, cur, take);
    cur += take;
    done = take;
  }
  while (done < n) {
    std::size_t want = n - done;
    if (want >= kInputBlock / 2) {
      // Straight from the file into the destination.
      in_base_ += static_cast<std::uint64_t>(lim - in_.data());
      cur = lim = in_.data();
      std::size_t got = read_some(statement, out + done, want);
      if (got == 0) break;
      in_base_ += got;
      done += got;
    } else {
      in_base_ += static_cast<std::uint64_t>(lim - in_.data());
      cur = lim = in_.data();
      // Binary records are a few small items around large arrays: read ahead only a
      // little, so that the next array goes straight from the file to its place.
      std::size_t ahead = kind_ == RecordKind::Binary ? kBinaryReadAhead : in_.size();
      std::size_t got = read_some(statement, in_.data(), ahead);
      if (got == 0) break;
      lim = cur + got;
      std::size_t take = got < want ? got : want;
      std::memcpy(out + done, cur, take);
      cur += take;
      done += take;
    }
  }
  return done;
}

void Channel::skip_bytes(int statement, std::uint64_t n) {
  std::uint64_t avail = static_cast<std::uint64_t>(lim - cur);
  if (n <= avail) {
    cur += n;
    return;
  }
  n -= avail;
  in_base_ += static_cast<std::uint64_t>(lim - in_.data());
  cur = lim = in_.data();
  off_t now = ::lseek(fd_, static_cast<off_t>(n), SEEK_CUR);
  if (now >= 0) {
    in_base_ = static_cast<std::uint64_t>(now);
    return;
  }
  // Not positionable: read and forget.
  while (n > 0) {
    std::size_t want = n < in_.size() ? static_cast<std::size_t>(n) : in_.size();
    std::size_t got = read_some(statement, in_.data(), want);
    if (got == 0) return;
    in_base_ += got;
    n -= got;
  }
}

void Channel::grow_output(std::size_t n) {
  std::size_t need = end_ + n;
  std::size_t size = out_.empty() ? 64 * 1024 : out_.size();
  while (size < need) size *= 2;
  out_.resize(size);
}

void Channel::end_record(int statement) {
  if (access_ == Access::ReadOnly) {
    drop_record();
    raise_fault(statement, *this, "Cannot write to file opened for READ");
  }
  char* p = reserve(2);
  p[0] = '\r';
  p[1] = '\n';
  if (cut_pending_) {
    // Nothing of this run is in the file yet: the run's records replace it whole.
    if (::ftruncate(fd_, 0) != 0) {
      int e = errno;
      drop_record();
      raise_fault(statement, *this, system_error_text(e));
    }
    cut_pending_ = false;
  }
  committed_ = end_;
  if (flush_each_record_ || committed_ >= kFlushThreshold) flush(statement);
}

void Channel::flush(int statement) {
  if (write_error_ != 0 && committed_ > 0) write_failed(statement, write_error_, 0);
  std::size_t done = 0;
  while (done < committed_) {
    ssize_t got = ::write(fd_, out_.data() + done, committed_ - done);
    if (got < 0) {
      const int e = errno;
      if (e == EINTR) continue;
      if (e == EAGAIN || e == EWOULDBLOCK) {
        wait_until_ready(fd_, POLLOUT);
        continue;
      }
      write_failed(statement, e, done);
    }
    done += static_cast<std::size_t>(got);
  }
  if (end_ > committed_) std::memmove(out_.data(), out_.data() + committed_, end_ - committed_);
  end_ -= committed_;
  committed_ = 0;
}

// `written` bytes of the completed records reached the file before the write
// failed. A regular file is cut back to the end of the last whole record among
// them (records hold no line feed but their end), so it holds whole records only.
void Channel::write_failed(int statement, int error_number, std::size_t written) {
  struct stat st;
  if (written > 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    std::size_t whole = written;
    while (whole > 0 && out_[whole - 1] != '\n') --whole;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0 && whole < written) {
      const off_t end = at - static_cast<off_t>(written - whole);
      if (::ftruncate(fd_, end) == 0) ::lseek(fd_, end, SEEK_SET);
    }
  }
  write_error_ = error_number;
  committed_ = end_ = 0;
  raise_fault(statement, *this, system_error_text(error_number));
}

void Channel::flush_quietly() noexcept {
  try {
    flush(0);
  } catch (...) {
  }
}

}  // namespace common
