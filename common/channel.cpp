#include "common/channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "common/fault.h"

namespace common {

namespace {
constexpr std::size_t kFlushThreshold = 256 * 1024;
constexpr std::size_t kBinaryReadAhead = 4096;
}  // namespace

// ---- Channel.

Channel::Channel(int unit, int fd, std::string name, Access access, RecordKind kind,
                 bool cut_pending, bool owns_fd, FileAccess& files)
    : unit_(unit),
      fd_(fd),
      name_(std::move(name)),
      access_(access),
      kind_(kind),
      owns_fd_(owns_fd),
      files_(&files),
      input_(*this),
      output_(*this, cut_pending) {}

Channel::~Channel() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

void Channel::fault(std::string cause) const { raise_fault(statement_, *this, std::move(cause)); }

void Channel::step_back_or_fault(int statement) {
  statement_ = statement;
  const int e = input_.step_back();
  if (e != 0) fault(system_error_text(e));
}

// ---- Input.

InputBuffer::InputBuffer(Channel& channel) : channel_(channel), buf_(kBlock) {
  cur_ = lim_ = buf_.data();
}

std::uint64_t InputBuffer::offset() const {
  return in_base_ + static_cast<std::uint64_t>(cur_ - buf_.data());
}

std::size_t InputBuffer::read_some(char* dst, std::size_t n) {
  for (;;) {
    const FileResult r = channel_.files().read(channel_.fd(), dst, n);
    if (r.error == 0) return static_cast<std::size_t>(r.value);
    if (r.error == EAGAIN || r.error == EWOULDBLOCK) {
      channel_.files().wait_until_ready(channel_.fd(), false);
      continue;
    }
    channel_.fault(system_error_text(r.error));
  }
}

// Moves what must stay (the unread bytes when keep_unread, and the line for a step
// back) to the front of the buffer and reads more after it.
void InputBuffer::keep_and_read(bool keep_unread) {
  char* base = buf_.data();
  const std::size_t pos = static_cast<std::size_t>(cur_ - base);
  const std::size_t end = static_cast<std::size_t>(lim_ - base);
  // The line that holds the byte two before the position, with the line feed
  // before it: a step back must see where the line starts, also on an input that
  // cannot be positioned.
  std::size_t keep = pos;
  if (pos >= 2) {
    const std::size_t floor = pos > kKeepLimit ? pos - kKeepLimit : 0;
    std::size_t i = pos - 2;
    for (;;) {
      if (base[i] == '\n') { keep = i; break; }
      if (i == floor) { keep = (floor == 0 && in_base_ == 0) ? 0 : pos; break; }
      --i;
    }
  } else if (in_base_ == 0) {
    keep = 0;
  }
  const std::size_t from = keep;
  const std::size_t to = keep_unread ? end : pos;
  const std::size_t kept = to - from;
  if (from > 0) {
    std::memmove(base, base + from, kept);
    in_base_ += from;
  }
  if (buf_.size() - kept < kBlock / 2) {
    buf_.resize(buf_.size() * 2);
    base = buf_.data();
  }
  line_feed_ = nullptr;
  cur_ = base + (pos - from);
  lim_ = base + kept;  // a read that faults leaves the kept bytes as they are
  const std::size_t got = read_some(base + kept, buf_.size() - kept);
  lim_ = base + kept + got;
}

bool InputBuffer::refill() {
  keep_and_read(false);
  return cur_ != lim_;
}

bool InputBuffer::fill_more() {
  const std::size_t before = static_cast<std::size_t>(lim_ - cur_);
  keep_and_read(true);
  return static_cast<std::size_t>(lim_ - cur_) > before;
}

int InputBuffer::step_back() {
  const std::uint64_t pos = offset();
  if (pos == 0) return 0;
  char* base = buf_.data();
  if (pos == 1 && in_base_ == 0) {
    cur_ = base;
    return 0;
  }
  // Search backwards from the byte two before the position.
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
        const std::uint64_t lo = hi > sizeof block ? hi - sizeof block : 0;
        const std::size_t len = static_cast<std::size_t>(hi - lo);
        const FileResult r = channel_.files().read_at(channel_.fd(), block, len, lo);
        if (r.error != 0) return r.error;
        if (r.value != len) return EIO;
        for (std::size_t i = len; i-- > 0;) {
          if (block[i] == '\n') { found = true; target = lo + i + 1; break; }
        }
        hi = lo;
      }
    }
  }
  if (target >= in_base_) {
    cur_ = base + (target - in_base_);
    return 0;
  }
  const FileResult r = channel_.files().seek(channel_.fd(), static_cast<std::int64_t>(target), SeekFrom::Start);
  if (r.error != 0) return r.error;
  in_base_ = target;
  cur_ = lim_ = base;
  line_feed_ = nullptr;
  return 0;
}

const char* InputBuffer::find_line_feed() {
  // Back from the end of the buffer over a few lines, else the first one ahead.
  const char* stop = lim_ - std::min<std::ptrdiff_t>(lim_ - cur_, 4096);
  for (const char* q = lim_; q != stop;)
    if (*--q == '\n') return line_feed_ = q;
  if (stop == cur_) return nullptr;
  return line_feed_ = static_cast<const char*>(std::memchr(cur_, '\n', static_cast<std::size_t>(stop - cur_)));
}

const char* InputBuffer::search_cr(const char* from, const char* to, std::uint64_t begin) {
  // One search to the end of what is buffered: in a file with LF line ends it
  // answers for every line up to there.
  const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(lim_ - from)));
  cr_free_begin_ = begin;
  cr_free_end_ = begin + static_cast<std::uint64_t>((cr ? cr : lim_) - from);
  return cr != nullptr && cr < to ? cr : nullptr;
}

std::size_t InputBuffer::read_bytes(void* dst, std::size_t n) {
  char* out = static_cast<char*>(dst);
  std::size_t done = 0;
  const std::size_t avail = static_cast<std::size_t>(lim_ - cur_);
  if (avail > 0) {
    const std::size_t take = avail < n ? avail : n;
    std::memcpy(out, cur_, take);
    cur_ += take;
    done = take;
  }
  while (done < n) {
    const std::size_t want = n - done;
    forget();
    if (want >= kBlock / 2) {
      // Straight from the file into the destination.
      const std::size_t got = read_some(out + done, want);
      if (got == 0) break;
      in_base_ += got;
      done += got;
    } else {
      // Binary records are a few small items around large arrays: read ahead only a
      // little, so that the next array goes straight from the file to its place.
      const std::size_t ahead = channel_.kind() == RecordKind::Binary ? kBinaryReadAhead : buf_.size();
      const std::size_t got = read_some(buf_.data(), ahead);
      if (got == 0) break;
      lim_ = cur_ + got;
      const std::size_t take = got < want ? got : want;
      std::memcpy(out + done, cur_, take);
      cur_ += take;
      done += take;
    }
  }
  return done;
}

void InputBuffer::skip_bytes(std::uint64_t n) {
  const std::uint64_t avail = static_cast<std::uint64_t>(lim_ - cur_);
  if (n <= avail) {
    cur_ += n;
    return;
  }
  n -= avail;
  forget();
  const FileResult at = channel_.files().seek(channel_.fd(), static_cast<std::int64_t>(n), SeekFrom::Here);
  if (at.error == 0) {
    in_base_ = at.value;
    return;
  }
  // Not positionable: read and forget.
  while (n > 0) {
    const std::size_t want = n < buf_.size() ? static_cast<std::size_t>(n) : buf_.size();
    const std::size_t got = read_some(buf_.data(), want);
    if (got == 0) return;
    in_base_ += got;
    n -= got;
  }
}

// ---- Output.

RecordOutput::RecordOutput(Channel& channel, bool cut_pending)
    : channel_(channel), cut_pending_(cut_pending) {}

void RecordOutput::grow(std::size_t n) {
  const std::size_t need = end_ + n;
  std::size_t size = buf_.empty() ? 64 * 1024 : buf_.size();
  while (size < need) size *= 2;
  buf_.resize(size);
}

void RecordOutput::end_record(int statement) {
  channel_.set_statement(statement);
  if (channel_.access() == Access::ReadOnly) {
    drop_record();
    channel_.fault("Cannot write to file opened for READ");
  }
  char* p = reserve(2);
  p[0] = '\r';
  p[1] = '\n';
  if (cut_pending_) {
    // Nothing of this run is in the file yet: the run's records replace it whole.
    if (const int e = channel_.files().truncate(channel_.fd(), 0); e != 0) {
      drop_record();
      channel_.fault(system_error_text(e));
    }
    cut_pending_ = false;
  }
  committed_ = end_;
  if (flush_each_record_ || committed_ >= kFlushThreshold) flush_committed();
}

void RecordOutput::flush(int statement) {
  channel_.set_statement(statement);
  flush_committed();
}

void RecordOutput::flush_committed() {
  if (write_error_ != 0 && committed_ > 0) write_failed(write_error_, 0);
  std::size_t done = 0;
  while (done < committed_) {
    const FileResult r = channel_.files().write(channel_.fd(), buf_.data() + done, committed_ - done);
    if (r.error != 0) {
      if (r.error == EAGAIN || r.error == EWOULDBLOCK) {
        channel_.files().wait_until_ready(channel_.fd(), true);
        continue;
      }
      write_failed(r.error, done);
    }
    done += static_cast<std::size_t>(r.value);
  }
  if (end_ > committed_) std::memmove(buf_.data(), buf_.data() + committed_, end_ - committed_);
  end_ -= committed_;
  committed_ = 0;
}

// `written` bytes of the completed records reached the file before the write
// failed. A regular file is cut back to the end of the last whole record among
// them (records hold no line feed but their end), so it holds whole records only.
void RecordOutput::write_failed(int error_number, std::size_t written) {
  FileAccess& files = channel_.files();
  const int fd = channel_.fd();
  if (written > 0 && files.is_regular_file(fd)) {
    std::size_t whole = written;
    while (whole > 0 && buf_[whole - 1] != '\n') --whole;
    const FileResult at = files.seek(fd, 0, SeekFrom::Here);
    if (at.error == 0 && whole < written) {
      const std::uint64_t end = at.value - (written - whole);
      if (files.truncate(fd, end) == 0) files.seek(fd, static_cast<std::int64_t>(end), SeekFrom::Start);
    }
  }
  write_error_ = error_number;
  committed_ = end_ = 0;
  channel_.fault(system_error_text(error_number));
}

void RecordOutput::flush_quietly() noexcept {
  try {
    flush(0);
  } catch (...) {
  }
}

}  // namespace common
