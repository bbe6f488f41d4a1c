// Record formats: parsing, formatted reads (A, Aw, I1 and nX on input) and
// formatted writes, each against a plain model of its rules.
//
// A case is either a format text taken as it stands (parse, then read with it
// when it suits a read), or a format built from edit items, whose parse must give
// exactly those items. The read takes records of a file, one at a time, whole or
// in pieces; the write puts values through the format into a file and into a
// text variable.

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/field_edit.h"
#include "common/record_format.h"
#include "fuzz/support/fuzz_channel.h"
#include "fuzz/support/record_model.h"

namespace {

using common::RecordFormat;
using Kind = common::EditKind;
using fuzz_support::finding;
using fuzz_support::c_literal;
using fuzz_support::Raised;

// Passed to the reads and writes and put into the faults model_read expects, so both sides carry
// the same number.
constexpr int kStatement = 417;

// ---- Formats built from edit items.

struct Built {
  std::string text;
  std::vector<common::EditItem> items;  // what the parse must give
  // A deque keeps its strings in place as it grows, so an item that refers to the characters of an
  // earlier literal stays valid; a growing vector would move them.
  std::deque<std::string> literals;     // the characters of the items' literals
};

// Right only for a capital letter c, since it works by the distance from 'A'.
char letter_case(char c, bool lower) { return lower ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes the format text and, in step with it, the items its parse must give. Every branch has to
// change both alike, or a correct parse is reported as wrong. With for_read the kinds stop at 3,
// so only A, Aw, I1 and nX occur.
Built build_format(FuzzedDataProvider& in, bool for_read) {
  Built b;
  b.text = std::string(in.ConsumeIntegralInRange<int>(0, 2), ' ') + "(";
  // Zero items gives "()", which must parse to an empty list.
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 10);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) b.text += in.ConsumeBool() ? "," : " , ";
    const bool lower = in.ConsumeBool();
    const int kind = in.ConsumeIntegralInRange<int>(0, for_read ? 3 : 8);
    std::uint32_t count = in.ConsumeIntegralInRange<std::uint32_t>(1, 40);
    // A count above 1 has to be written; a count of 1 is written or left out, so "1A" and "A" must
    // both give one item.
    const bool counted = count > 1 || in.ConsumeBool();
    const std::string repeat = counted ? std::to_string(count) : "";
    common::EditItem item{Kind::Integer, true, 0, 0, {}};
    switch (kind) {
      case 0:  // A
      case 1: {
        item.kind = Kind::Text;
        // A bare A is kept as has_width false with width 0; its real width comes later from the
        // text it meets.
        item.has_width = kind == 1;
        item.width = item.has_width ? in.ConsumeIntegralInRange<std::uint32_t>(1, 90) : 0;
        b.text += repeat + letter_case('A', lower) + (item.has_width ? std::to_string(item.width) : "");
        break;
      }
      case 2:  // I1, the one integer field of a read
        item.width = 1;
        b.text += repeat + letter_case('I', lower) + "1";
        break;
      case 3:  // nX
        item.kind = Kind::Blanks;
        // The number before X is the width of one item, not a repeat: 5X gives a single Blanks
        // item of width 5. Hence count goes back to 1 before the items are pushed.
        item.width = count;
        b.text += repeat + letter_case('X', lower);
        count = 1;
        break;
      case 4:  // Iw
        item.width = in.ConsumeIntegralInRange<std::uint32_t>(1, 14);
        b.text += repeat + letter_case('I', lower) + std::to_string(item.width);
        break;
      case 5:  // Fw.d
      case 6: {  // ESw.d
        item.kind = kind == 5 ? Kind::Fixed : Kind::Scientific;
        item.width = in.ConsumeIntegralInRange<std::uint32_t>(1, 40);
        // The decimals are drawn apart from the width and may exceed it, as in F3.20; the format
        // must parse all the same.
        item.decimals = in.ConsumeIntegralInRange<std::uint32_t>(0, 30);
        b.text += repeat + (kind == 5 ? std::string(1, letter_case('F', lower))
                                      : std::string(1, letter_case('E', lower)) + letter_case('S', lower)) +
                  std::to_string(item.width) + "." + std::to_string(item.decimals);
        break;
      }
      case 7:  // G24.8
        item.kind = Kind::General;
        item.width = common::kGeneralWidth;
        item.decimals = common::kGeneralDigits;
        b.text += repeat + letter_case('G', lower) + "24.8";
        break;
      default: {  // nH and its n characters
        item.kind = Kind::Literal;
        item.width = count;
        item.literal = b.literals.emplace_back(in.ConsumeBytesAsString(count));
        // ConsumeBytesAsString returns fewer bytes than asked when the input runs out, so the
        // count written before the H is taken from what actually came. The bytes can be anything,
        // a ")" or a comma included, so the parser must go by the count.
        item.width = count = static_cast<std::uint32_t>(item.literal.size());
        if (count == 0) {
          item.kind = Kind::Blanks;  // 1X stands in for a literal with no characters left
          item.width = count = 1;
          item.literal = {};
          b.text += "1X";
        } else {
          b.text += std::to_string(count) + letter_case('H', lower) + std::string(item.literal);
        }
        count = 1;
        break;
      }
    }
    // A repeat is expected unrolled: 3I5 gives three Integer items of width 5.
    for (std::uint32_t r = 0; r < count; ++r) b.items.push_back(item);
  }
  b.text += ")";
  // Whatever follows the closing parenthesis must change neither the success of the parse nor its
  // items.
  if (in.ConsumeBool()) b.text += "junk, (after) the end";
  return b;
}

// Compares a member only where the kind of item uses it: decimals for the real fields, has_width
// for A. The parser may leave anything in the others.
bool same_items(std::span<const common::EditItem> a, std::span<const common::EditItem> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].width != b[i].width || a[i].literal != b[i].literal) return false;
    const bool numeric = a[i].kind == Kind::Fixed || a[i].kind == Kind::Scientific || a[i].kind == Kind::General;
    if (numeric && a[i].decimals != b[i].decimals) return false;
    if (a[i].kind == Kind::Text && a[i].has_width != b[i].has_width) return false;
  }
  return true;
}

// ---- Reading.

struct Target {
  // When false, the target is an array of 32-bit integers and length is not used.
  bool text;
  std::uint32_t count;   // elements
  std::uint32_t length;  // characters of a text
};

// The targets' values after one read.
struct Filled {
  // The characters of all text targets end to end in target order, each element at its full
  // length; ints holds the integer targets the same way.
  std::string texts;
  std::vector<std::int32_t> ints;
  Raised raised;
  bool unsuited = false;  // the format does not suit the read (the program's own error)
  std::uint64_t position = 0;
  // The values are compared even after a fault or an unsuited format, so the reader must have
  // stored just the elements that came before the stop. Only the position is left out then.
  bool operator==(const Filled& o) const {
    return texts == o.texts && ints == o.ints && raised == o.raised && unsuited == o.unsuited &&
           (raised.any || unsuited || position == o.position);
  }
};

// Reads one record by the rules, starting from the values in before, so elements the read does not
// reach keep what they had. pos moves on through the file from one read to the next.
Filled model_read(const std::string& file, std::uint64_t& pos, std::span<const common::EditItem> items,
                  const std::vector<Target>& targets, const Filled& before) {
  Filled out = before;
  // The end of the file is tested before any item, so it takes precedence over a format that does
  // not suit the targets.
  if (pos >= file.size()) {
    out.raised = {true, {kStatement, fuzz_support::kUnit, std::string(fuzz_support::kInputName), "End of file"}};
    return out;
  }
  fuzz_support::RecordModel r(file, pos);
  // t is the current target and e the element within it; text_at and int_at are where that target
  // begins in texts and in ints.
  std::size_t t = 0, e = 0, text_at = 0, int_at = 0;
  // Steps past targets whose elements are all filled and tells whether an element is left. With a
  // text of length 5 followed by integers, filling the text makes e 1, so text_at becomes 5, t
  // goes to 1 and e to 0.
  auto more = [&] {
    while (t < targets.size() && e >= targets[t].count) {
      if (targets[t].text) text_at += static_cast<std::size_t>(targets[t].count) * targets[t].length;
      else int_at += targets[t].count;
      ++t;
      e = 0;
    }
    return t < targets.size();
  };
  for (const auto& item : items) {
    if (item.kind == Kind::Blanks) {
      r.take(nullptr, item.width);
      continue;
    }
    // A literal spoils the read only when it is reached: with one integer target, (I1,I1,2Hab)
    // stops at the second I1 and is fine, while (I1,2Hab) is unsuited.
    if (item.kind == Kind::Literal) {
      out.unsuited = true;
      return out;
    }
    // The format may have more data items than the targets need; the read ends at the first one
    // with nothing to fill.
    if (!more()) break;
    const Target& tg = targets[t];
    if (item.kind == Kind::Text) {
      // A bare A takes the length of the element it fills. A width above that length is unsuited,
      // so the resize below only ever adds blanks.
      const std::size_t w = item.has_width ? item.width : tg.length;
      if (!tg.text || w > tg.length) {
        out.unsuited = true;
        return out;
      }
      std::string s;
      r.take(&s, w);
      // Blanks make up both for a record that ends early and for a width below the length: A3 with
      // "ab" left, into a text of length 5, stores "ab" and three blanks. The size stays
      // tg.length, which keeps the later offsets right.
      s.resize(tg.length, ' ');
      out.texts.replace(text_at + e * tg.length, tg.length, s);
    } else if (item.kind == Kind::Integer && item.width == 1) {
      if (tg.text) {
        out.unsuited = true;
        return out;
      }
      std::string s;
      // The value stays 0 when the record has ended and for a blank or a comma; '7' gives 7. Any
      // other character faults before the store, so the element keeps its old value.
      std::int32_t v = 0;
      if (r.take(&s, 1) == 1) {
        const char c = s[0];
        if (c >= '0' && c <= '9') {
          v = c - '0';
        } else if (c != ' ' && c != ',') {
          out.raised = {true, {kStatement, fuzz_support::kUnit, std::string(fuzz_support::kInputName),
                               "Bad value during integer read"}};
          return out;
        }
      }
      out.ints[int_at + e] = v;
    } else {
      out.unsuited = true;
      return out;
    }
    ++e;
  }
  // Targets left over at the end of the format make it unsuited: a read does not start the format
  // again, as a write does.
  if (more()) {
    out.unsuited = true;
    return out;
  }
  bool digit_fields = false;
  // Looks at the whole format, including items the read never reached, because the way the record
  // is finished depends on the format and not on what was filled.
  for (const auto& item : items) digit_fields = digit_fields || (item.kind == Kind::Integer && item.width == 1);
  if (digit_fields)
    r.skip_rest_of_line();
  else
    r.skip_rest();
  out.position = pos;
  return out;
}

// Runs the real reader on a copy of before. The list points into out's own buffers, so these must
// not change size until the read is over.
Filled real_read(common::Channel& ch, const RecordFormat& format, const std::vector<Target>& targets,
                 const Filled& before) {
  Filled out = before;
  std::vector<common::ItemRef> list;
  std::size_t text_at = 0, int_at = 0;
  for (const Target& t : targets) {
    if (t.text) {
      list.push_back(common::ItemRef::texts(out.texts.data() + text_at, t.count, t.length));
      text_at += static_cast<std::size_t>(t.count) * t.length;
    } else {
      list.push_back(std::span<std::int32_t>(out.ints.data() + int_at, t.count));
      int_at += t.count;
    }
  }
  try {
    common::read_formatted_items(ch, kStatement, format, list);
    out.position = ch.input().offset();
  } catch (const common::Fault& f) {
    out.raised = {true, f};
  } catch (const std::invalid_argument&) {
    // The reader reports an unsuited format by this exception, which keeps it apart from a Fault
    // caused by the input.
    out.unsuited = true;
  }
  return out;
}

std::string show(const Filled& f) {
  std::string r = fuzz_support::describe(f.raised);
  if (f.unsuited) r += ", unsuited";
  if (!f.raised.any && !f.unsuited) r += ", position " + std::to_string(f.position);
  r += "\n    texts " + c_literal(f.texts) + "\n    ints";
  for (std::int32_t v : f.ints) r += " " + std::to_string(v);
  return r;
}

// Draws the targets, the number of reads and the pieces first and the file last, because the file
// takes all the bytes that remain.
void check_reads(FuzzedDataProvider& in, const std::string& format_text, const RecordFormat& format) {
  // Targets for the format's data items in turn; some cases give fewer than the
  // items, a few more (the format then does not suit the read).
  std::vector<Target> targets;
  for (const auto& item : format.items()) {
    if (item.kind == Kind::Blanks) continue;
    // The first data item always gets a target; after it, a false ends the list. An exhausted
    // provider returns false, so short inputs get short lists.
    if (!in.ConsumeBool() && !targets.empty()) break;
    if (item.kind == Kind::Text) {
      const std::uint32_t w = item.has_width ? item.width : 0;
      // The length is at least the item's width, up to 3 more, and never 0: A10 gives 10 to 13, a
      // bare A gives 1 to 3.
      targets.push_back({true, 1, std::max<std::uint32_t>(1, w + in.ConsumeIntegralInRange<std::uint32_t>(0, 3))});
    } else if (!targets.empty() && !targets.back().text && in.ConsumeBool()) {
      ++targets.back().count;  // consecutive one-digit fields into one array, as the zone mask's row
    } else {
      // Other kinds, such as a literal or a real field, also land here and get an integer;
      // model_read calls the format unsuited when it reaches such an item.
      targets.push_back({false, 1, 0});
    }
    if (targets.size() > 64) break;
  }
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) targets.push_back({in.ConsumeBool(), 1, 5});
  Filled start;
  for (const Target& t : targets) {
    // No one-digit field can give -7, so an integer the read did not store stays recognisable.
    if (t.text) start.texts.append(static_cast<std::size_t>(t.count) * t.length, '~');
    else start.ints.insert(start.ints.end(), t.count, -7);
  }
  const int reads = in.ConsumeIntegralInRange<int>(1, 8);
  std::vector<std::size_t> pieces;
  if (in.ConsumeBool())
    for (int i = in.ConsumeIntegralInRange<int>(1, 16); i > 0; --i)
      pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 80));
  const std::string file = in.ConsumeRemainingBytesAsString();

  auto channel = pieces.empty() ? fuzz_support::memory_channel(file) : fuzz_support::piecewise_channel(file, pieces);
  std::uint64_t pos = 0;
  // Both sides carry their own values from read to read, so an element wrongly overwritten or left
  // alone shows up.
  Filled got = start, want = start;
  for (int i = 0; i < reads; ++i) {
    want = model_read(file, pos, format.items(), targets, want);
    got = real_read(*channel, format, targets, got);
    if (!(got == want))
      finding("read " + std::to_string(i + 1) + " with " + c_literal(format_text) + " of " + c_literal(file) +
              (pieces.empty() ? "" : " (in pieces)") + "\n  expected: " + show(want) + "\n  got: " + show(got));
    // The flags are copied along with the values, and the position is settled only by a complete
    // read, so no read may follow one that stopped.
    if (got.raised.any || got.unsuited) return;
  }
}

// ---- Writing.

struct Value {
  // Selects which one of the members below holds the data. A text counts as one element, even when
  // empty.
  common::ItemKind kind;
  std::vector<std::int32_t> ints;
  std::vector<double> doubles;
  std::vector<float> floats;
  std::string text;
  std::uint32_t count() const {
    switch (kind) {
      case common::ItemKind::Int32: return static_cast<std::uint32_t>(ints.size());
      case common::ItemKind::Double: return static_cast<std::uint32_t>(doubles.size());
      case common::ItemKind::Float: return static_cast<std::uint32_t>(floats.size());
      default: return 1;
    }
  }
  // The result refers to this object's storage, so the Value must neither move nor change while
  // the view is in use.
  common::ItemValue view() const {
    switch (kind) {
      case common::ItemKind::Int32: return std::span<const std::int32_t>(ints);
      case common::ItemKind::Double: return std::span<const double>(doubles);
      case common::ItemKind::Float: return std::span<const float>(floats);
      default: return std::string_view(text);
    }
  }
};

// Values that suit the data items in turn, reverting to the first item as the
// format does; some arrays.
std::vector<Value> make_values(FuzzedDataProvider& in, std::span<const common::EditItem> items) {
  std::vector<const common::EditItem*> data;
  for (const auto& item : items)
    if (item.kind != Kind::Blanks && item.kind != Kind::Literal) data.push_back(&item);
  std::vector<Value> values;
  if (data.empty()) {
    // With no data item in the format the value can never be placed; this checks that the writer
    // still ends after one record.
    if (in.ConsumeBool()) values.push_back({common::ItemKind::Int32, {1}, {}, {}, {}});
    return values;
  }
  // Enough to go through the format several times: two data items allow up to 8 elements, which
  // fill four records.
  const std::size_t wanted = in.ConsumeIntegralInRange<std::size_t>(0, 3 * data.size() + 2);
  std::size_t k = 0;
  while (k < wanted) {
    const auto& item = *data[k % data.size()];
    Value v{};
    switch (item.kind) {
      case Kind::Integer: v.kind = common::ItemKind::Int32; break;
      case Kind::Text: v.kind = common::ItemKind::Text; break;
      default: v.kind = in.ConsumeBool() ? common::ItemKind::Double : common::ItemKind::Float;
    }
    // An array runs on over the next items of the same kind of value.
    std::size_t n = 1;
    if (v.kind != common::ItemKind::Text && in.ConsumeBool()) {
      while (k + n < wanted && n < 12) {
        const Kind next = data[(k + n) % data.size()]->kind;
        // Real values run on across F, ES and G items alike, integers only across integer items,
        // and a text item ends either.
        if ((next == Kind::Integer) != (item.kind == Kind::Integer) || next == Kind::Text) break;
        ++n;
      }
      // An empty array leaves k where it is, so the same item gets another value on the next turn.
      if (in.ConsumeBool()) n = 0;  // an empty array is passed over
    }
    for (std::size_t i = 0; i < n; ++i) {
      switch (v.kind) {
        case common::ItemKind::Int32: v.ints.push_back(in.ConsumeIntegral<std::int32_t>()); break;
        // ConsumeFloatingPoint draws from the finite range, so no NaN or infinity is written here.
        case common::ItemKind::Double: v.doubles.push_back(in.ConsumeFloatingPoint<double>()); break;
        case common::ItemKind::Float: v.floats.push_back(in.ConsumeFloatingPoint<float>()); break;
        default: v.text = in.ConsumeRandomLengthString(100); break;
      }
    }
    k += n;
    values.push_back(std::move(v));
    if (values.size() > 200) break;
  }
  return values;
}

// Numbers go through the same editors the library offers, so this model checks which field gets
// which value and where it stands, not the digits.
std::string field_of(const common::EditItem& item, const Value& v, std::uint32_t e) {
  std::string f(item.width, '?');
  switch (item.kind) {
    case Kind::Integer: common::edit_integer(f.data(), item.width, v.ints[e]); break;
    case Kind::Fixed:
    case Kind::Scientific:
    case Kind::General: {
      const double x = v.kind == common::ItemKind::Double ? v.doubles[e] : static_cast<double>(v.floats[e]);
      if (item.kind == Kind::Fixed) common::edit_fixed(f.data(), item.width, item.decimals, x);
      else if (item.kind == Kind::Scientific) common::edit_scientific(f.data(), item.width, item.decimals, x);
      else common::edit_general(f.data(), x);
      break;
    }
    case Kind::Text:
      if (!item.has_width) return v.text;
      // A narrow field keeps the leftmost characters and a wide one sets the text to the right:
      // "abcdef" gives "abc" under A3 and two blanks before "abcdef" under A8.
      if (item.width <= v.text.size()) return v.text.substr(0, item.width);
      return std::string(item.width - v.text.size(), ' ') + v.text;
    default: break;
  }
  return f;
}

// The records of a write: fields in turn, blanks pending until a field or a
// literal follows them, a new record each time values remain at the format's end.
std::vector<std::string> model_write(std::span<const common::EditItem> items, const std::vector<Value>& values) {
  // There is one record from the start, so a write without values still gives a record, holding
  // any literals that come before the first data item.
  std::vector<std::string> records(1);
  bool any_data = false;
  for (const auto& item : items) any_data = any_data || (item.kind != Kind::Blanks && item.kind != Kind::Literal);
  std::size_t v = 0;
  std::uint32_t e = 0;
  auto skip_empty = [&] {
    while (v < values.size() && values[v].count() == 0) ++v;
  };
  // Has to run before the loop as well as after each value, since field_of reads element e without
  // checking that there is one.
  skip_empty();
  std::size_t pending = 0;
  for (std::size_t i = 0;; ++i) {
    if (i == items.size()) {
      // Without the any_data test, a format of blanks and literals only would start new records
      // for ever while a value remains.
      if (v == values.size() || !any_data) break;
      records.emplace_back();
      pending = 0;
      // Falls through to the first item rather than continuing, which would step i to 1 and skip
      // it. The list cannot be empty here, as any_data is true.
      i = 0;
    }
    const auto& item = items[i];
    if (item.kind == Kind::Blanks) {
      // Blanks with nothing after them in the record are dropped: (I1,5X) writes 7 as "7" alone.
      pending += item.width;
      continue;
    }
    if (item.kind == Kind::Literal) {
      records.back() += std::string(pending, ' ') + std::string(item.literal);
      pending = 0;
      continue;
    }
    // The write stops at the first data item without a value, but literals before it are out
    // already: (I1,1H;,I1) with the single value 5 gives "5;".
    if (v == values.size()) break;
    records.back() += std::string(pending, ' ') + field_of(item, values[v], e);
    pending = 0;
    if (++e >= values[v].count()) {
      e = 0;
      ++v;
      skip_empty();
    }
  }
  return records;
}

std::string read_all(common::Channel& ch) {
  // Output the channel still holds has to reach the descriptor before it is read back from the
  // start.
  ch.output().flush(0);
  std::string r;
  ::lseek(ch.fd(), 0, SEEK_SET);
  char b[4096];
  for (ssize_t got; (got = ::read(ch.fd(), b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(got));
  return r;
}

void check_writes(FuzzedDataProvider& in, const std::string& format_text, const RecordFormat& format) {
  const std::vector<Value> values = make_values(in, format.items());
  std::vector<common::ItemValue> list;
  // The list only refers to values, which is complete by now and stays unchanged until both writes
  // are done.
  for (const Value& v : values) list.push_back(v.view());
  const std::vector<std::string> records = model_write(format.items(), values);

  // To a file: every record with its CR LF.
  std::string expected;
  for (const auto& r : records) expected += r + "\r\n";
  auto out = fuzz_support::memory_channel("");
  // dup gives this channel a descriptor of its own onto the file that out opened.
  common::Channel file(fuzz_support::kUnit, ::dup(out->fd()), "out", common::Access::ReadWrite,
                       common::RecordKind::Text, false, true);
  // No fault is expected and none is caught: one thrown here would end the run as a crash.
  common::write_formatted_values(file, kStatement, format, list);
  const std::string written = read_all(file);
  if (written != expected)
    finding("write with " + c_literal(format_text) + "\n  expected: " + c_literal(expected) + "\n  got: " + c_literal(written));

  // Into a text variable: one record that fits, blank-filled; else "End of record".
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 200);
  std::string variable(n, '~');
  Raised raised;
  try {
    common::write_formatted_text_values(variable, kStatement, format, list);
  } catch (const common::Fault& f) {
    raised = {true, f};
  }
  // A record of exactly n characters fits, without any fill, and so does an empty record in a
  // variable of length 0. A second record never fits, however short.
  const bool fits = records.size() == 1 && records[0].size() <= n;
  const std::string want = fits ? records[0] + std::string(n - records[0].size(), ' ') : "";
  // When the record does not fit, only the cause of the fault is checked; what is left in the
  // variable is not.
  if (fits ? (raised.any || variable != want) : (!raised.any || raised.fault.cause != "End of record"))
    finding("write into " + std::to_string(n) + " characters with " + c_literal(format_text) + "\n  expected: " +
            (fits ? c_literal(want) : "End of record") + "\n  got: " + fuzz_support::describe(raised) + " " +
            c_literal(variable));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // 0 reads with a free format text, 1 reads with a built format, 2 writes with a built format.
  const int mode = in.ConsumeIntegralInRange<int>(0, 2);
  std::string text;
  // Stays empty for a free text, for which a failed parse is an ordinary outcome and not a
  // finding.
  std::optional<Built> built;
  if (mode == 0) {
    text = in.ConsumeRandomLengthString(200);
  } else {
    built = build_format(in, mode == 1);
    text = built->text;
  }
  std::optional<RecordFormat> format;
  try {
    format.emplace(text);
  } catch (const std::invalid_argument&) {
    // A malformed format is the program's own error, never an input's.
    if (built) finding("the format " + c_literal(text) + " built from valid edit items does not parse");
    return 0;
  }
  if (built && !same_items(format->items(), built->items))
    finding("the format " + c_literal(text) + " parses into other edit items");
  if (mode == 2)
    check_writes(in, text, *format);
  else
    check_reads(in, text, *format);
  return 0;
}
