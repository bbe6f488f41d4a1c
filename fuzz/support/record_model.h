#pragma once
// The characters that one read with a record format takes from a text file, on
// the file held as one string: a record ends at a LF, at CR LF, or at a lone CR
// that a field meets. What a read leaves of its record is skipped through the LF
// (a read of text fields) or to the end of the line, which a lone CR ends too (a
// read whose format holds a one-digit integer field).

#include <cstdint>
#include <string>

namespace fuzz_support {

class RecordModel {
 public:
  // One record from `pos`, which moves on as the record is taken.
  RecordModel(const std::string& file, std::uint64_t& pos) : f_(file), pos_(pos) {}

  // Up to w characters of the record (appended to dst unless it is null).
  std::size_t take(std::string* dst, std::size_t w) {
    std::size_t got = 0;
    while (got < w && !ended_) {
      if (pos_ >= f_.size()) {
        ended_ = true;
        break;
      }
      const char c = f_[pos_++];
      if (c == '\n') {
        ended_ = true;
      } else if (c == '\r') {
        ended_ = true;
        if (pos_ < f_.size() && f_[pos_] == '\n') ++pos_;
      } else {
        if (dst) *dst += c;
        ++got;
      }
    }
    return got;
  }
  // The end of a read of text fields: the rest of the record, through its LF.
  void skip_rest() {
    if (ended_) return;
    const std::size_t nl = f_.find('\n', pos_);
    pos_ = nl == std::string::npos ? f_.size() : nl + 1;
  }
  // The end of a read of one-digit fields: the rest of the line, through its
  // LF, its CR LF or a lone CR.
  void skip_rest_of_line() {
    if (ended_) return;
    take(nullptr, f_.size());
  }

 private:
  const std::string& f_;
  std::uint64_t& pos_;
  bool ended_ = false;
};

// Where a step back from `pos` goes: past the character before it, back to
// just after the LF before that, or to the start of the file.
inline std::uint64_t step_back_target(const std::string& file, std::uint64_t pos) {
  if (pos <= 1) return 0;
  for (std::uint64_t i = pos - 1; i-- > 0;)
    if (file[i] == '\n') return i + 1;
  return 0;
}

}  // namespace fuzz_support
