#pragma once
// A connection of one file to one channel number: its buffered input, its output
// records and the statement whose record it is taking or giving.
//
// The statement is set where a record call starts (a read, a record written, a
// flush, a close); whatever fails deeper down, a refill or a write, is reported
// with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_access.h"

namespace common {

enum class OpenMode { Default, Replace };
enum class RecordKind { Text, Binary };
enum class Access { ReadWrite, ReadOnly, WriteOnly };
// What a channel of the run does with its file. Only a pipe's open tells them
// apart: a run holds just its own end of a pipe, so that it never waits on itself.
enum class Use { Input, Output };

// The unit of a channel that is not one of the run's files (standard output): its
// faults are reported without the channel part.
inline constexpr int kNoUnit = -1;

class Channel;

// The input side. Readers see the buffered bytes not yet read, [next(), limit()),
// take them by advancing, and ask for more with refill() or fill_more().
//
// The step back: a read leaves the position at the start of the line after the
// last line it used (or at the end of the file), and step_back() returns to the
// start of that last line: the line that holds the byte two before the position.
// Every refill keeps that line (up to kKeepLimit characters of it) at the front
// of the buffer, so that a step back needs no positioning of the file while the
// line is at hand, also on a pipe.
class InputBuffer {
 public:
  static constexpr std::size_t kBlock = 256 * 1024;
  static constexpr std::size_t kKeepLimit = 64 * 1024;

  explicit InputBuffer(Channel& channel);

  const char* next() const { return cur_; }
  const char* limit() const { return lim_; }
  std::string_view peek() const { return {cur_, static_cast<std::size_t>(lim_ - cur_)}; }
  void advance(std::size_t n) { cur_ += n; }
  // p lies in [next(), limit()].
  void advance_to(const char* p) { cur_ = p; }

  // Precondition next() == limit(). Reads the next block; false at the end of the file.
  bool refill();
  // Keeps the unread bytes and appends the next block (moving the buffer as
  // needed); false when the file has nothing more.
  bool fill_more();
  // True when no byte is left, after trying to read more.
  bool at_end() { return cur_ == lim_ && !refill(); }
  // File offset of next().
  std::uint64_t offset() const;

  // Moves the position back to the start of the line in which the last read
  // ended. Returns 0, or the system's error number when the file cannot be
  // positioned or read and the line is no longer at hand.
  int step_back();

  // A line feed at or after next() in the buffer, or nullptr when there is none.
  // The last line feed of the buffer is found once and serves the reads of all the
  // lines before it, so that a read needs no search of its own line.
  const char* line_feed_ahead() {
    // std::less orders every pointer, the null one (none found yet) included.
    const std::less<const char*> less;
    if (!less(line_feed_, cur_) && less(line_feed_, lim_)) [[likely]] return line_feed_;
    return find_line_feed();
  }
  // The first CR in [from, to), both in the buffer, or nullptr. A stretch of the
  // file known to hold no CR is remembered, so that in a file with LF line ends
  // each line is searched once, for its LF.
  const char* first_cr(const char* from, const char* to) {
    const std::uint64_t begin = in_base_ + static_cast<std::uint64_t>(from - buf_.data());
    const std::uint64_t end = begin + static_cast<std::uint64_t>(to - from);
    if (begin >= cr_free_begin_ && end <= cr_free_end_) [[likely]] return nullptr;
    return search_cr(from, to, begin);
  }

  // Binary input: copies up to n bytes of the file to dst (fewer only at the end
  // of the file). Large requests go from the file straight into dst.
  std::size_t read_bytes(void* dst, std::size_t n);
  // Moves the position forward by n bytes without reading them: by positioning
  // the file, or by reading and forgetting where it cannot be positioned.
  void skip_bytes(std::uint64_t n);

 private:
  const char* find_line_feed();
  const char* search_cr(const char* from, const char* to, std::uint64_t begin);
  std::size_t read_some(char* dst, std::size_t n);
  void keep_and_read(bool keep_unread);
  // Drops the buffered bytes: the next read starts at the file position.
  void forget() {
    in_base_ += static_cast<std::uint64_t>(lim_ - buf_.data());
    cur_ = lim_ = buf_.data();
    line_feed_ = nullptr;
  }

  Channel& channel_;
  std::vector<char> buf_;
  const char* cur_;
  const char* lim_;
  std::uint64_t in_base_ = 0;  // file offset of buf_[0]
  const char* line_feed_ = nullptr;  // the last line feed found by line_feed_ahead()
  // File offsets: no CR lies in [cr_free_begin_, cr_free_end_).
  std::uint64_t cr_free_begin_ = 0;
  std::uint64_t cr_free_end_ = 0;
};

// The output side. Writers append to the record under construction; end_record()
// completes it, and only completed records ever reach the file.
class RecordOutput {
 public:
  RecordOutput(Channel& channel, bool cut_pending);

  char* reserve(std::size_t n) {
    if (end_ + n > buf_.size()) [[unlikely]] grow(n);
    char* p = buf_.data() + end_;
    end_ += n;
    return p;
  }
  void put(std::string_view s) {
    char* p = reserve(s.size());
    for (char c : s) *p++ = c;
  }
  void put(char c) { *reserve(1) = c; }
  void put_blanks(std::size_t n) {
    char* p = reserve(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = ' ';
  }
  std::size_t record_size() const { return end_ - committed_; }

  // Completes the record with CR LF. Faults on a connection that may only be read.
  void end_record(int statement);
  // Forgets the record under construction.
  void drop_record() { end_ = committed_; }
  // Hands every completed record to the file. A write that fails faults with the
  // system's text; a regular file is then cut back to its last whole record, the
  // records not yet written are dropped, and every later write fails the same way,
  // so no byte is ever sent twice.
  void flush(int statement);
  // Flush, ignoring errors (the run is already ending by a fault).
  void flush_quietly() noexcept;
  // Hands every record to the file as soon as it is complete (the console, so
  // that a long run shows its progress).
  void set_flush_each_record(bool on) { flush_each_record_ = on; }
  // Every write from now on fails with this error number (a console whose
  // descriptor was closed when the run started).
  void fail_writes(int error_number) { write_error_ = error_number; }
  // True until the first record: the file's old content is cut then.
  bool cut_pending() const { return cut_pending_; }

 private:
  void grow(std::size_t n);
  void flush_committed();
  [[noreturn]] void write_failed(int error_number, std::size_t written);

  Channel& channel_;
  bool cut_pending_;
  bool flush_each_record_ = false;
  int write_error_ = 0;  // the error of a failed write; every later write fails with it
  std::vector<char> buf_;
  std::size_t committed_ = 0;
  std::size_t end_ = 0;
};

class Channel {
 public:
  Channel(int unit, int fd, std::string name, Access access, RecordKind kind, bool cut_pending,
          bool owns_fd, FileAccess& files = system_files());
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  Access access() const { return access_; }
  RecordKind kind() const { return kind_; }
  int fd() const { return fd_; }

  InputBuffer& input() { return input_; }
  RecordOutput& output() { return output_; }

  // The statement of the record call under way; faults below it carry it.
  void set_statement(int statement) { statement_ = statement; }
  int statement() const { return statement_; }
  // Raises the fault on this channel with the statement under way.
  [[noreturn]] void fault(std::string cause) const;

  // A step back for a caller that does not handle its failure: the fault names
  // the system's text for the error.
  void step_back_or_fault(int statement);

  // The calls on the file go through `files` from now on.
  void set_file_access(FileAccess& files) { files_ = &files; }
  FileAccess& files() const { return *files_; }

 private:
  int unit_;
  int fd_;
  std::string name_;
  Access access_;
  RecordKind kind_;
  bool owns_fd_;
  int statement_ = 0;
  FileAccess* files_;
  InputBuffer input_;
  RecordOutput output_;
};

}  // namespace common
