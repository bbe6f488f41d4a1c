#include "common/record_format.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "common/fault.h"
#include "common/field_edit.h"

namespace common {

// ---- Parsing.

namespace format_parse {

void bad_format(std::string_view text, std::string_view why) {
  throw std::invalid_argument("record format \"" + std::string(text) + "\": " + std::string(why));
}

}  // namespace format_parse

RecordFormat::RecordFormat(std::string_view text) : text_(std::make_unique<const std::string>(text)) {
  has_digit_fields_ = format_parse::parse(this->text(), [&](const EditItem& item, std::uint32_t count) {
    items_.insert(items_.end(), count, item);
  });
}

namespace {
bool is_data(EditKind k) { return k != EditKind::Blanks && k != EditKind::Literal; }
}  // namespace

// ---- Writing.

namespace {

[[noreturn]] void unsuited(std::string_view why) {
  throw std::invalid_argument(std::string("formatted write: ") + std::string(why));
}

// The one switch of a field: the edit item's kind and the value's kind together.
constexpr int field_key(EditKind edit, ItemKind value) {
  return static_cast<int>(edit) * 8 + static_cast<int>(value);
}

// Writes one data field of element e of value v into the sink.
template <class Sink>
inline void put_field(Sink& sink, const EditItem& item, const ItemValue& v, std::uint32_t e) {
  using K = EditKind;
  using V = ItemKind;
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

bool has_data_item(std::span<const EditItem> items) {
  for (const auto& item : items)
    if (is_data(item.kind)) return true;
  return false;
}

// Processes the edit items against the values: pending blanks, the end of the
// record when the values run out, and format reversion when values remain.
template <class Sink>
void write_records(Sink& sink, FormatView format, std::span<const ItemValue> values) {
  const std::span<const EditItem> items = format.items();
  const EditItem* const first = items.data();
  const EditItem* const last = first + items.size();
  const ItemValue* v = values.data();
  const ItemValue* const vend = v + values.size();
  std::uint32_t e = 0;  // element of *v
  while (v != vend && v->count == 0) ++v;
  std::size_t pending = 0;
  for (const EditItem* it = first;;) {
    if (it == last) {
      if (v == vend || !has_data_item(items)) break;
      sink.end_record();  // values remain: a new record, the format again from its start
      pending = 0;
      it = first;
    }
    const EditItem& item = *it++;
    if (item.kind == EditKind::Blanks) {
      pending += item.width;
      continue;
    }
    if (item.kind == EditKind::Literal) {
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
    // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + n could.
    if (n > var_.size() - pos_) raise_fault(statement_, "End of record");
    char* p = var_.data() + pos_;
    pos_ += n;
    return p;
  }
  void blanks(std::size_t n) {
    if (n) std::memset(field(n), ' ', n);
  }
  void end_record() { raise_fault(statement_, "End of record"); }  // only one record fits
  // The rest of the variable is blank-filled, so nothing of its former content remains: 42 with
  // (I5) in 8 characters gives "   42   ".
  void end_last_record() { std::memset(var_.data() + pos_, ' ', var_.size() - pos_); }

 private:
  std::span<char> var_;
  int statement_;
  std::size_t pos_ = 0;
};

}  // namespace

void write_formatted_values(Channel& channel, int statement, FormatView format,
                            std::span<const ItemValue> values) {
  ChannelSink sink(channel.output(), statement);
  try {
    write_records(sink, format, values);
  } catch (const std::invalid_argument&) {
    channel.output().drop_record();
    throw;
  }
}

void write_formatted_text_values(std::span<char> variable, int statement, FormatView format,
                                 std::span<const ItemValue> values) {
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
  explicit TargetCursor(std::span<const ItemRef> targets) : targets_(targets) {}
  bool more() {
    while (i_ < targets_.size() && e_ >= targets_[i_].count) {
      ++i_;
      e_ = 0;
    }
    return i_ < targets_.size();
  }
  const ItemRef& target() const { return targets_[i_]; }
  std::uint32_t element() const { return e_; }
  void advance() { ++e_; }

 private:
  std::span<const ItemRef> targets_;
  std::size_t i_ = 0;
  std::uint32_t e_ = 0;
};

void read_text_field(RecordReader& r, const EditItem& item, const ItemRef& t, std::uint32_t element) {
  if (t.kind != ItemKind::Text) unsuited_read("a text field needs a text variable");
  char* dst = static_cast<char*>(t.target) + static_cast<std::size_t>(element) * t.length;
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

void read_formatted_items(Channel& channel, int statement, FormatView format,
                          std::span<const ItemRef> targets) {
  channel.set_statement(statement);
  if (channel.input().at_end()) channel.fault("End of file");
  RecordReader reader(channel.input());
  TargetCursor cur(targets);
  for (const auto& item : format.items()) {
    if (item.kind == EditKind::Blanks) {
      reader.take(nullptr, item.width);
      continue;
    }
    if (!is_data(item.kind)) unsuited_read("literal text in a read");
    if (!cur.more()) break;
    const ItemRef& t = cur.target();
    if (item.kind == EditKind::Text) {
      read_text_field(reader, item, t, cur.element());
    } else if (item.kind == EditKind::Integer && item.width == 1) {
      if (t.kind != ItemKind::Int32) unsuited_read("an integer field needs an integer");
      static_cast<std::int32_t*>(t.target)[cur.element()] = read_digit_field(reader, channel);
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
