#pragma once
// A connection of one file to one channel number: its buffered input, the output
// record under construction and the committed records not yet handed to the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class OpenMode { ExistenceCheck, Default, Replace };
enum class RecordKind { Text, Binary };
enum class Access { ReadWrite, ReadOnly, WriteOnly };
// What a channel of the run does with its file. Only a pipe's open tells them
// apart: a run holds just its own end of a pipe, so that it never waits on itself.
enum class Use { Input, Output };

// The unit of a channel that is not one of the run's files (standard output): its
// faults are reported without the channel part.
inline constexpr int kNoUnit = -1;

class Channel {
 public:
  Channel(int unit, int fd, std::string name, Access access, RecordKind kind, bool cut_pending,
          bool owns_fd);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  Access access() const { return access_; }
  RecordKind kind() const { return kind_; }
  int fd() const { return fd_; }
  bool cut_pending() const { return cut_pending_; }

  // ---- Input. The unread buffered bytes are [cur, lim); readers consume them by
  // advancing `cur` and call refill() or fill_more() when they need more.
  const char* cur = nullptr;
  const char* lim = nullptr;

  // Precondition cur == lim. Reads the next block; false at the end of the file.
  bool refill(int statement);
  // Keeps [cur, lim) and appends the next block (moving the buffer as needed);
  // false when the file has nothing more.
  bool fill_more(int statement);
  // True when no byte is left at cur, after trying to read more.
  bool at_end(int statement) { return cur == lim && !refill(statement); }
  // File offset of `cur`.
  std::uint64_t offset() const;

  // Moves the read position back to the start of the line in which the last read
  // ended. Returns 0, or the system's error number when the file cannot be
  // positioned or read and the line is no longer buffered.
  int step_back();
  // The same, for a caller that does not handle the failure: it raises the fault on
  // this channel with the system's text for the error.
  void step_back_or_fault(int statement);
  // Test seam: the next step back fails with this error number.
  void fail_next_step_back(int error_number) { injected_step_back_error_ = error_number; }

  // Binary input: copies up to n bytes of the file to dst (fewer only at the end
  // of the file). Large requests go from the file straight into dst.
  std::size_t read_bytes(int statement, void* dst, std::size_t n);
  // Moves the read position forward by n bytes without reading them.
  void skip_bytes(int statement, std::uint64_t n);

  // ---- Output. Writers append to the record under construction; end_record()
  // completes it, and only completed records ever reach the file.
  char* reserve(std::size_t n) {
    if (end_ + n > out_.size()) [[unlikely]] grow_output(n);
    char* p = out_.data() + end_;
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
  char* record_data() { return out_.data() + committed_; }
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

 private:
  void grow_output(std::size_t n);
  std::size_t read_some(int statement, char* dst, std::size_t n);
  void keep_and_read(int statement, bool keep_unread);
  [[noreturn]] void write_failed(int statement, int error_number, std::size_t written);

  int unit_;
  int fd_;
  std::string name_;
  Access access_;
  RecordKind kind_;
  bool cut_pending_;
  bool owns_fd_;
  int injected_step_back_error_ = 0;
  bool flush_each_record_ = false;
  int write_error_ = 0;  // the error of a failed write; every later write fails with it

  std::vector<char> in_;
  std::uint64_t in_base_ = 0;  // file offset of in_[0]

  std::vector<char> out_;
  std::size_t committed_ = 0;
  std::size_t end_ = 0;
};

}  // namespace common
