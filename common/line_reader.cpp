#include "common/line_reader.h"

#include <cstring>

#include "common/fault.h"

namespace common {

namespace {

const char* find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

const char* LineReader::first_cr(const Channel& ch, const char* from, const char* to) {
  const std::uint64_t begin = ch.offset() + static_cast<std::uint64_t>(from - ch.cur);
  const std::uint64_t end = begin + static_cast<std::uint64_t>(to - from);
  if (&ch == channel_ && begin >= cr_free_begin_ && end <= cr_free_end_) return nullptr;
  // One search to the end of what is buffered: in a file with LF line ends it
  // answers for every line up to there.
  const char* cr = find(from, ch.lim, '\r');
  channel_ = &ch;
  cr_free_begin_ = begin;
  cr_free_end_ = begin + static_cast<std::uint64_t>((cr ? cr : ch.lim) - from);
  return cr != nullptr && cr < to ? cr : nullptr;
}

std::string_view LineReader::read(Channel& ch, int statement, std::span<char> spill) {
  const std::size_t n = spill.size();
  if (ch.at_end(statement)) raise_fault(statement, ch, "End of file");
  // The read position stays at the start of the record until the record's extent
  // is known: fill_more() keeps everything from there on, so a line that a block
  // boundary cuts is joined in the buffer and can be handed back whole.
  std::size_t scanned = 0;  // characters from the start known to hold no line end
  for (;;) {
    const char* p = ch.cur;
    const std::size_t avail = static_cast<std::size_t>(ch.lim - p);
    const char* field_end = p + (avail < n ? avail : n);
    const char* nl = find(p + scanned, field_end, '\n');
    if (const char* cr = first_cr(ch, p + scanned, nl ? nl : field_end)) {
      const std::size_t k = static_cast<std::size_t>(cr - p);
      // Whether a LF follows a CR at the end of the buffer is in the next block.
      if (cr + 1 == ch.lim) {
        ch.fill_more(statement);
        p = ch.cur;
        cr = p + k;
      }
      ch.cur = cr + 1;
      if (ch.cur != ch.lim && *ch.cur == '\n') ++ch.cur;
      return {p, k};
    }
    if (nl) {
      ch.cur = nl + 1;
      return {p, static_cast<std::size_t>(nl - p)};
    }
    if (avail < n) {
      // Fewer than n characters at hand and no line end among them.
      scanned = avail;
      if (ch.fill_more(statement)) continue;
      // The last line of the file, without a line feed.
      p = ch.cur;
      ch.cur = ch.lim;
      return {p, static_cast<std::size_t>(ch.lim - p)};
    }
    // n characters: the rest of the line is passed over, through its LF.
    if (const char* end = find(field_end, ch.lim, '\n')) {
      ch.cur = end + 1;
      return {p, n};
    }
    // The line goes on beyond the buffer, whose refills would move or drop its
    // characters: they are kept aside.
    if (n > 0) std::memcpy(spill.data(), p, n);
    ch.cur = ch.lim;
    while (ch.refill(statement)) {
      if (const char* end = find(ch.cur, ch.lim, '\n')) {
        ch.cur = end + 1;
        break;
      }
      ch.cur = ch.lim;
    }
    return {spill.data(), n};
  }
}

}  // namespace common
