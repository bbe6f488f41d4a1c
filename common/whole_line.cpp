#include "common/whole_line.h"

#include "common/fault.h"

namespace common {

namespace {

const char* find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

std::string_view read_line(Channel& ch, int statement, std::span<char> spill) {
  ch.set_statement(statement);
  InputBuffer& in = ch.input();
  const std::size_t n = spill.size();
  if (in.at_end()) ch.fault("End of file");
  // The position stays at the start of the record until the record's extent is
  // known: fill_more() keeps everything from there on, so a line that a block
  // boundary cuts is joined in the buffer and can be handed back whole.
  std::size_t scanned = 0;  // characters from the start known to hold no line end
  for (;;) {
    const char* p = in.next();
    const std::size_t avail = static_cast<std::size_t>(in.limit() - p);
    const char* field_end = p + (avail < n ? avail : n);
    const char* nl = find(p + scanned, field_end, '\n');
    if (const char* cr = in.first_cr(p + scanned, nl ? nl : field_end)) {
      const std::size_t k = static_cast<std::size_t>(cr - p);
      // Whether a LF follows a CR at the end of the buffer is in the next block.
      if (cr + 1 == in.limit()) {
        in.fill_more();
        p = in.next();
        cr = p + k;
      }
      in.advance_to(cr + 1);
      if (in.next() != in.limit() && *in.next() == '\n') in.advance(1);
      return {p, k};
    }
    if (nl) {
      in.advance_to(nl + 1);
      return {p, static_cast<std::size_t>(nl - p)};
    }
    if (avail < n) {
      // Fewer than n characters at hand and no line end among them.
      scanned = avail;
      if (in.fill_more()) continue;
      // The last line of the file, without a line feed.
      p = in.next();
      in.advance_to(in.limit());
      return {p, static_cast<std::size_t>(in.limit() - p)};
    }
    // n characters: the rest of the line is passed over, through its LF.
    if (const char* end = find(field_end, in.limit(), '\n')) {
      in.advance_to(end + 1);
      return {p, n};
    }
    // The line goes on beyond the buffer, whose refills would move or drop its
    // characters: they are kept aside.
    if (n > 0) std::memcpy(spill.data(), p, n);
    in.advance_to(in.limit());
    while (in.refill()) {
      if (const char* end = find(in.next(), in.limit(), '\n')) {
        in.advance_to(end + 1);
        break;
      }
      in.advance_to(in.limit());
    }
    return {spill.data(), n};
  }
}

}  // namespace common
