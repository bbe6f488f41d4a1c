#include "common/record_format.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "common/fault.h"
#include "common/field_edit.h"

namespace common {

// ---- Parsing.
//
// The formats are fixed texts of the programs (one is held in a variable, but its
// text is fixed too), so a malformed one is a fault of the program itself and is
// reported as such, not as a fault of a run.

namespace {

[[noreturn]] void bad_format(std::string_view text, std::string_view why) {
  throw std::invalid_argument("record format \"" + std::string(text) + "\": " + std::string(why));
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class FormatScanner {
 public:
  explicit FormatScanner(std::string_view text) : text_(text) {}

  bool done() const { return i_ >= text_.size(); }
  char peek() const { return done() ? '\0' : text_[i_]; }
  char next_letter() { return done() ? '\0' : upper(text_[i_++]); }
  void skip_blanks() {
    while (!done() && text_[i_] == ' ') ++i_;
  }
  bool number(std::uint32_t& n) {
    skip_blanks();
    if (!is_digit(peek())) return false;
    std::uint64_t v = 0;
    while (is_digit(peek())) {
      v = v * 10 + static_cast<std::uint64_t>(text_[i_++] - '0');
      if (v > 1'000'000) fail("number too large");
    }
    n = static_cast<std::uint32_t>(v);
    return true;
  }
  std::uint32_t width() {
    std::uint32_t w;
    if (!number(w) || w == 0) fail("field width expected");
    return w;
  }
  std::uint32_t decimals() {
    skip_blanks();
    if (peek() != '.') fail("'.' expected");
    ++i_;
    std::uint32_t d;
    if (!number(d)) fail("decimals expected");
    return d;
  }
  std::string literal(std::uint32_t n) {
    if (text_.size() - i_ < n) fail("literal runs past the end");
    std::string s(text_.substr(i_, n));
    i_ += n;
    return s;
  }
  [[noreturn]] void fail(std::string_view why) const { bad_format(text_, why); }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// Repeat counts expand into items: a bound on the whole keeps a text of a few
// hundred characters from asking for gigabytes. No format of the programs comes
// near it (the longest has 335 items).
constexpr std::size_t kMaxItems = 100'000;

bool is_data(RecordFormat::Kind k) {
  return k != RecordFormat::Kind::Blanks && k != RecordFormat::Kind::Literal;
}

}  // namespace

RecordFormat::RecordFormat(std::string_view text) {
  FormatScanner s(text);
  s.skip_blanks();
  if (s.next_letter() != '(') s.fail("'(' expected");
  s.skip_blanks();
  if (s.peek() == ')') return;
  for (;;) {
    std::uint32_t count = 1;
    const bool counted = s.number(count);
    if (counted && count == 0) s.fail("zero count");
    s.skip_blanks();
    EditItem item{Kind::Integer, true, 0, 0, {}};
    switch (s.next_letter()) {
      case 'I':
        item.width = s.width();
        break;
      case 'F':
        item.kind = Kind::Fixed;
        item.width = s.width();
        item.decimals = s.decimals();
        break;
      case 'E':
        if (s.next_letter() != 'S') s.fail("only ES of the exponent fields");
        item.kind = Kind::Scientific;
        item.width = s.width();
        item.decimals = s.decimals();
        break;
      case 'G':
        item.kind = Kind::General;
        item.width = s.width();
        item.decimals = s.decimals();
        if (item.width != kGeneralWidth || item.decimals != kGeneralDigits)
          s.fail("only G24.8 of the general fields");
        break;
      case 'A': {
        item.kind = Kind::Text;
        std::uint32_t w;
        item.has_width = s.number(w);
        if (item.has_width) {
          if (w == 0) s.fail("zero width");
          item.width = w;
        }
        break;
      }
      case 'X':
        item.kind = Kind::Blanks;
        item.width = count;
        count = 1;
        break;
      case 'H':
        if (!counted) s.fail("H needs its length");
        item.kind = Kind::Literal;
        item.width = count;
        item.literal = s.literal(count);
        count = 1;
        break;
      default:
        s.fail("unknown edit item");
    }
    if (item.kind == Kind::Integer && item.width == 1) has_digit_fields_ = true;
    if (count > kMaxItems - items_.size()) s.fail("too many edit items");
    for (std::uint32_t r = 0; r < count; ++r) items_.push_back(item);
    s.skip_blanks();
    const char sep = s.next_letter();
    if (sep == ')') return;  // what follows the closing parenthesis is ignored
    if (sep != ',') s.fail("',' or ')' expected");
  }
}

// ---- Writing.

namespace {

[[noreturn]] void unsuited(std::string_view why) {
  throw std::invalid_argument(std::string("formatted write: ") + std::string(why));
}

// The one switch of a field: the edit item's kind and the value's kind together.
constexpr int field_key(RecordFormat::Kind edit, FormatValue::Kind value) {
  return static_cast<int>(edit) * 4 + static_cast<int>(value);
}

// Writes one data field of element e of value v into the sink.
template <class Sink>
inline void put_field(Sink& sink, const RecordFormat::EditItem& item, const FormatValue& v,
                      std::uint32_t e) {
  using K = RecordFormat::Kind;
  using V = FormatValue::Kind;
  const auto* d = static_cast<const double*>(v.data);
  const auto* f = static_cast<const float*>(v.data);
  switch (field_key(item.kind, v.kind)) {
    case field_key(K::Integer, V::Int32):
      edit_integer(sink.field(item.width), item.width, static_cast<const std::int32_t*>(v.data)[e]);
      return;
    case field_key(K::Fixed, V::Double):
      edit_fixed(sink.field(item.width), item.width, item.decimals, d[e]);
      return;
    case field_key(K::Fixed, V::Float):
      edit_fixed(sink.field(item.width), item.width, item.decimals, static_cast<double>(f[e]));
      return;
    case field_key(K::Scientific, V::Double):
      edit_scientific(sink.field(item.width), item.width, item.decimals, d[e]);
      return;
    case field_key(K::Scientific, V::Float):
      edit_scientific(sink.field(item.width), item.width, item.decimals, static_cast<double>(f[e]));
      return;
    case field_key(K::General, V::Double):
      edit_general(sink.field(item.width), d[e]);
      return;
    case field_key(K::General, V::Float):
      edit_general(sink.field(item.width), static_cast<double>(f[e]));
      return;
    case field_key(K::Text, V::Text): {
      const char* s = static_cast<const char*>(v.data);
      const std::uint32_t n = v.length;
      if (!item.has_width) {
        char* p = sink.field(n);
        if (n) std::memcpy(p, s, n);  // an empty view may hold no pointer
      } else if (item.width <= n) {
        std::memcpy(sink.field(item.width), s, item.width);
      } else {
        char* p = sink.field(item.width);
        std::memset(p, ' ', item.width - n);
        if (n) std::memcpy(p + (item.width - n), s, n);
      }
      return;
    }
    default:
      unsuited(item.kind == K::Text ? "a text field needs a text"
               : item.kind == K::Integer ? "an integer field needs an integer"
                                         : "a real field needs a real value");
  }
}

bool has_data_item(const std::vector<RecordFormat::EditItem>& items) {
  for (const auto& item : items)
    if (is_data(item.kind)) return true;
  return false;
}

// Processes the edit items against the values: pending blanks, the end of the
// record when the values run out, and format reversion when values remain.
template <class Sink>
void write_records(Sink& sink, const RecordFormat& format, std::span<const FormatValue> values) {
  const auto& items = format.items();
  const RecordFormat::EditItem* const first = items.data();
  const RecordFormat::EditItem* const last = first + items.size();
  const FormatValue* v = values.data();
  const FormatValue* const vend = v + values.size();
  std::uint32_t e = 0;  // element of *v
  while (v != vend && v->count == 0) ++v;
  std::size_t pending = 0;
  for (const RecordFormat::EditItem* it = first;;) {
    if (it == last) {
      if (v == vend || !has_data_item(items)) break;
      sink.end_record();  // values remain: a new record, the format again from its start
      pending = 0;
      it = first;
    }
    const RecordFormat::EditItem& item = *it++;
    if (item.kind == RecordFormat::Kind::Blanks) {
      pending += item.width;
      continue;
    }
    if (item.kind == RecordFormat::Kind::Literal) {
      sink.blanks(pending);
      pending = 0;
      std::memcpy(sink.field(item.width), item.literal.data(), item.width);
      continue;
    }
    if (v == vend) break;
    if (pending) {
      sink.blanks(pending);
      pending = 0;
    }
    put_field(sink, item, *v, e);
    if (++e >= v->count) {
      e = 0;
      do ++v;
      while (v != vend && v->count == 0);
    }
  }
  sink.end_last_record();
}

class ChannelSink {
 public:
  ChannelSink(RecordOutput& out, int statement) : out_(out), statement_(statement) {}
  char* field(std::size_t n) { return out_.reserve(n); }
  void blanks(std::size_t n) {
    if (n) out_.put_blanks(n);
  }
  void end_record() { out_.end_record(statement_); }
  void end_last_record() { out_.end_record(statement_); }

 private:
  RecordOutput& out_;
  int statement_;
};

// One record built in a text variable; running past its end is a fault.
class VariableSink {
 public:
  VariableSink(std::span<char> variable, int statement) : var_(variable), statement_(statement) {}
  char* field(std::size_t n) {
    if (n > var_.size() - pos_) raise_fault(statement_, "End of record");
    char* p = var_.data() + pos_;
    pos_ += n;
    return p;
  }
  void blanks(std::size_t n) {
    if (n) std::memset(field(n), ' ', n);
  }
  void end_record() { raise_fault(statement_, "End of record"); }  // only one record fits
  void end_last_record() { std::memset(var_.data() + pos_, ' ', var_.size() - pos_); }

 private:
  std::span<char> var_;
  int statement_;
  std::size_t pos_ = 0;
};

}  // namespace

void write_formatted_values(Channel& channel, int statement, const RecordFormat& format,
                            std::span<const FormatValue> values) {
  ChannelSink sink(channel.output(), statement);
  try {
    write_records(sink, format, values);
  } catch (const std::invalid_argument&) {
    channel.output().drop_record();
    throw;
  }
}

void write_formatted_text_values(std::span<char> variable, int statement,
                                 const RecordFormat& format, std::span<const FormatValue> values) {
  VariableSink sink(variable, statement);
  write_records(sink, format, values);
}

// ---- Reading.

namespace {

[[noreturn]] void unsuited_read(std::string_view why) {
  throw std::invalid_argument(std::string("formatted read: ") + std::string(why));
}

// The characters of one record of a channel, consumed from the read position. The
// record ends at LF or CR LF; a lone CR met by a field ends it too, and the next
// read starts right after that CR. Once a record has ended its fields get nothing.
// What lies after the last field goes by one of two rules: a read of text fields
// skips it through the line feed, a lone CR included (skip_rest); a read of
// one-digit integer fields takes its record as a line, which a lone CR ends there
// too (skip_rest_of_line).
class RecordReader {
 public:
  explicit RecordReader(InputBuffer& in) : in_(in) {}

  // Takes up to w characters into dst (nullptr: drops them); returns the count.
  std::size_t take(char* dst, std::size_t w) {
    std::size_t got = 0;
    while (got < w && !ended_) {
      if (in_.next() == in_.limit() && !in_.refill()) {
        ended_ = true;  // a last line without a line feed
        break;
      }
      const char* const from = in_.next();
      const std::size_t avail = static_cast<std::size_t>(in_.limit() - from);
      const char* const field_end = from + (avail < w - got ? avail : w - got);
      const char* end = field_end;
      // memchr is several times faster than a byte loop on long lines.
      if (const void* nl = std::memchr(from, '\n', static_cast<std::size_t>(end - from))) end = static_cast<const char*>(nl);
      const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(end - from));
      const char* stop = cr ? static_cast<const char*>(cr) : end;
      const bool at_terminator = stop != end || end != field_end;
      const std::size_t k = static_cast<std::size_t>(stop - from);
      if (dst) std::memcpy(dst + got, from, k);
      got += k;
      in_.advance_to(stop);
      if (at_terminator) end_at_terminator();
    }
    return got;
  }

  // Skips what is left of the record, through its line feed.
  void skip_rest() {
    while (!ended_) {
      const void* nl = std::memchr(in_.next(), '\n', static_cast<std::size_t>(in_.limit() - in_.next()));
      if (nl) {
        in_.advance_to(static_cast<const char*>(nl) + 1);
        ended_ = true;
        return;
      }
      in_.advance_to(in_.limit());
      if (!in_.refill()) ended_ = true;
    }
  }

  // Skips what is left of the line, through its LF, its CR LF or a lone CR.
  void skip_rest_of_line() {
    while (!ended_) {
      const char* p = in_.next();
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(in_.limit() - p));
      const char* end = nl ? static_cast<const char*>(nl) : in_.limit();
      if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p))) end = static_cast<const char*>(cr);
      if (end != in_.limit()) {
        in_.advance_to(end);
        end_at_terminator();  // a CR last in the block looks at the next block for its LF
        return;
      }
      in_.advance_to(in_.limit());
      if (!in_.refill()) ended_ = true;
    }
  }

 private:
  // At a LF or CR: consumes the record end (LF, CR LF or a lone CR).
  void end_at_terminator() {
    const char c = *in_.next();
    in_.advance(1);
    ended_ = true;
    if (c != '\r') return;
    if (in_.next() == in_.limit() && !in_.refill()) return;
    if (*in_.next() == '\n') in_.advance(1);
  }

  InputBuffer& in_;
  bool ended_ = false;
};

class TargetCursor {
 public:
  explicit TargetCursor(std::span<const FormatTarget> targets) : targets_(targets) {}
  bool more() {
    while (i_ < targets_.size() && e_ >= targets_[i_].count) {
      ++i_;
      e_ = 0;
    }
    return i_ < targets_.size();
  }
  const FormatTarget& target() const { return targets_[i_]; }
  std::uint32_t element() const { return e_; }
  void advance() { ++e_; }

 private:
  std::span<const FormatTarget> targets_;
  std::size_t i_ = 0;
  std::uint32_t e_ = 0;
};

void read_text_field(RecordReader& r, const RecordFormat::EditItem& item, const FormatTarget& t) {
  if (t.kind != FormatTarget::Kind::Text) unsuited_read("a text field needs a text variable");
  char* dst = static_cast<char*>(t.data);
  const std::size_t n = t.length;
  const std::size_t w = item.has_width ? item.width : n;
  if (w > n) unsuited_read("a text field wider than its variable");
  const std::size_t got = r.take(dst, w);
  std::memset(dst + got, ' ', n - got);
}

std::int32_t read_digit_field(RecordReader& r, const Channel& channel) {
  char c;
  if (r.take(&c, 1) == 0) return 0;  // beyond the end of the line
  if (c >= '0' && c <= '9') return c - '0';
  if (c == ' ' || c == ',') return 0;
  channel.fault("Bad value during integer read");
}

}  // namespace

void read_formatted_targets(Channel& channel, int statement, const RecordFormat& format,
                            std::span<const FormatTarget> targets) {
  channel.set_statement(statement);
  if (channel.input().at_end()) channel.fault("End of file");
  RecordReader reader(channel.input());
  TargetCursor cur(targets);
  for (const auto& item : format.items()) {
    if (item.kind == RecordFormat::Kind::Blanks) {
      reader.take(nullptr, item.width);
      continue;
    }
    if (!is_data(item.kind)) unsuited_read("literal text in a read");
    if (!cur.more()) break;
    const FormatTarget& t = cur.target();
    if (item.kind == RecordFormat::Kind::Text) {
      read_text_field(reader, item, t);
    } else if (item.kind == RecordFormat::Kind::Integer && item.width == 1) {
      if (t.kind != FormatTarget::Kind::Int32) unsuited_read("an integer field needs an integer");
      static_cast<std::int32_t*>(t.data)[cur.element()] = read_digit_field(reader, channel);
    } else {
      unsuited_read("only text fields and one-digit integer fields are read");
    }
    cur.advance();
  }
  if (cur.more()) unsuited_read("more targets than fields");
  // A format that holds any one-digit integer field reads lines, whatever else it
  // holds: the rule goes with the format, not with the field that happens to come
  // last, so a mixed read ends where a zone-mask read of the same line would.
  if (format.has_digit_fields())
    reader.skip_rest_of_line();
  else
    reader.skip_rest();
}

}  // namespace common
