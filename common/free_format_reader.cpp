#include "common/free_format_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "common/fault.h"
#include "common/number_scan.h"

// Two roads give the same results. The fast road takes a whole read from one line
// that lies in the buffer with its line feed, when its values are plain and
// separated by blanks alone (the form of every model output line); the first
// thing it does not know, it hands over to the general road at the last value
// boundary it reached, so nothing is read or stored twice. The general road takes
// one character at a time and decides every rule.
//
// A carriage return not directly followed by a line feed is a blank, except inside
// quotes, where it is dropped like a line end.

namespace common {

namespace {

constexpr std::int64_t kMaxRepeat = 200'000'000;

bool is_digit(int c) { return static_cast<unsigned>(c - '0') <= 9; }

// Adds one decimal digit, saturating far above every limit that is checked.
std::uint64_t add_digit(std::uint64_t acc, int c) {
  return acc < (std::uint64_t{1} << 40) ? acc * 10 + static_cast<unsigned>(c - '0') : acc;
}

// Where a read goes on: the element `element` of item `index`, whose item number
// (counting every element, from 1) is `number`.
struct Position {
  std::size_t index = 0;
  std::uint32_t element = 0;
  int number = 1;
};

char* text_target(const ItemRef& it, std::uint32_t element) {
  return static_cast<char*>(it.target) + static_cast<std::size_t>(element) * it.length;
}

void store_text(const ItemRef& it, std::uint32_t element, const char* s, std::size_t n) {
  char* dst = text_target(it, element);
  std::size_t m = n < it.length ? n : it.length;
  if (m > 0) std::memcpy(dst, s, m);
  if (m < it.length) std::memset(dst + m, ' ', it.length - m);
}

// ---------------------------------------------------------------------------
// The general road.

class GeneralRead {
 public:
  GeneralRead(Channel& channel, std::span<const ItemRef> items)
      : ch_(channel), items_(items) {}

  // Reads from `from` to the last item, then ends the read. With
  // `separator_pending`, the channel stands directly after the value of the item
  // before `from`, whose separator is still to be passed.
  void run(Position from, bool separator_pending);

 private:
  enum : int { kEof = -1, kLineEnd = 256 };
  enum class Held : std::uint8_t { Null, Int32, Double, Float, Text };

  int peek();
  void take(int s);
  static bool is_blank(int s) { return s == ' ' || s == '\t' || s == '\r'; }
  static bool ends_value(int s) {
    return is_blank(s) || s == ',' || s == ';' || s == '/' || s == kLineEnd || s == kEof;
  }
  void skip_blanks() {
    while (is_blank(peek())) take(' ');
  }

  void fill(const ItemRef& it, std::uint32_t element);
  void pass_separator();
  void end_read();

  void read_integer(const ItemRef& it, std::uint32_t element, bool repeat_allowed);
  template <class T>
  void read_real(const ItemRef& it, std::uint32_t element, bool repeat_allowed);
  void read_text(const ItemRef& it, std::uint32_t element, bool repeat_allowed);
  void read_quoted(int quote);
  // After the asterisk of a repeat count: true when the value is null. The value
  // after the asterisk is read as a plain value: it cannot start a second repeat.
  bool start_repeat(std::uint64_t count);
  void serve_repeat(const ItemRef& it, std::uint32_t element);
  void append_text(int c) {
    if (text_.size() < text_cap_) text_.push_back(static_cast<char>(c));
  }

  [[noreturn]] void fault(std::string cause) { ch_.fault(std::move(cause)); }
  [[noreturn]] void end_of_file() { fault("End of file"); }
  std::string item() const { return std::to_string(number_); }

  InputBuffer& in() { return ch_.input(); }

  Channel& ch_;
  std::span<const ItemRef> items_;

  // Read state.
  int number_ = 0;               // item number of the item being filled
  bool line_end_taken_ = false;  // the last character taken was a line end
  bool comma_ = false;           // the separator after the last value held a comma or semicolon
  bool slash_ = false;
  std::uint64_t repeat_left_ = 0;
  Held held_ = Held::Null;
  std::int32_t held_int_ = 0;
  double held_double_ = 0;
  float held_float_ = 0;
  // The text being read; a repeated text is held here too. Only as many
  // characters as the longest text item can take are kept.
  std::string& text_ = text_buffer();
  std::size_t text_cap_ = 0;
  RealScanner real_;

  static std::string& text_buffer() {
    thread_local std::string buffer;  // reused by every read
    return buffer;
  }
};

int GeneralRead::peek() {
  if (in().next() == in().limit() && !in().refill()) return kEof;
  unsigned char c = static_cast<unsigned char>(*in().next());
  if (c == '\n') return kLineEnd;
  if (c == '\r') {
    if (in().next() + 1 == in().limit() && !in().fill_more()) return '\r';
    if (in().next()[1] == '\n') return kLineEnd;
  }
  return c;
}

void GeneralRead::take(int s) {
  in().advance((s == kLineEnd && *in().next() == '\r') ? 2 : 1);
  line_end_taken_ = s == kLineEnd;
}

void GeneralRead::run(Position from, bool separator_pending) {
  text_cap_ = 0;
  for (const ItemRef& it : items_)
    if (it.kind == ItemKind::Text && it.length > text_cap_) text_cap_ = it.length;
  if (separator_pending) pass_separator();
  number_ = from.number - 1;
  for (std::size_t i = from.index; i < items_.size(); ++i) {
    const ItemRef& it = items_[i];
    if (it.kind == ItemKind::Call) {
      it.call(it.target);
      continue;
    }
    for (std::uint32_t e = (i == from.index ? from.element : 0); e < it.count; ++e) {
      ++number_;
      fill(it, e);
    }
  }
  end_read();
}

void GeneralRead::fill(const ItemRef& it, std::uint32_t element) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    serve_repeat(it, element);
    return;
  }
  if (slash_) return;
  // Find the value position.
  bool after_line_end = line_end_taken_;
  for (;;) {
    skip_blanks();
    int s = peek();
    if (s == kLineEnd) {
      take(s);
      after_line_end = true;
    } else if (s == ',' && after_line_end && !comma_) {
      take(s);  // belongs to the line end before it
      after_line_end = false;
    } else if (s == kEof) {
      end_of_file();
    } else if (s == '/') {
      take(s);
      slash_ = true;
      return;
    } else if (s == ',' || s == ';') {
      pass_separator();  // a null value; the comma is its separator
      return;
    } else {
      break;
    }
  }
  switch (it.kind) {
    case ItemKind::Int32: read_integer(it, element, true); break;
    case ItemKind::Double: read_real<double>(it, element, true); break;
    case ItemKind::Float:
    case ItemKind::CheckedFloat: read_real<float>(it, element, true); break;
    case ItemKind::Text: read_text(it, element, true); break;
    case ItemKind::Call: break;
  }
  pass_separator();
}

void GeneralRead::pass_separator() {
  skip_blanks();
  int s = peek();
  comma_ = false;
  if (s == ',' || s == ';') {
    take(s);
    skip_blanks();
    comma_ = true;
  } else if (s == '/') {
    take(s);
    slash_ = true;
  } else if (s == kLineEnd) {
    take(s);
  }
}

void GeneralRead::end_read() {
  if (line_end_taken_) return;
  // The rest of the line, up to and including its line feed.
  for (;;) {
    if (in().next() == in().limit() && !in().refill()) return;
    const void* nl = std::memchr(in().next(), '\n', static_cast<std::size_t>(in().limit() - in().next()));
    if (nl != nullptr) {
      in().advance_to(static_cast<const char*>(nl) + 1);
      return;
    }
    in().advance_to(in().limit());
  }
}

bool GeneralRead::start_repeat(std::uint64_t count) {
  if (count == 0) fault("Zero repeat count in item " + item() + " of list input");
  if (count > static_cast<std::uint64_t>(kMaxRepeat))
    fault("Repeat count overflow in item " + item() + " of list input");
  repeat_left_ = count - 1;
  int s = peek();
  if (s == kEof) end_of_file();
  if (ends_value(s)) {
    held_ = Held::Null;
    return true;
  }
  return false;
}

void GeneralRead::read_integer(const ItemRef& it, std::uint32_t element, bool repeat_allowed) {
  auto bad = [&]() { fault("Bad integer for item " + item() + " in list input"); };
  int s = peek();
  bool negative = false;
  bool sign = false;
  if (s == '+' || s == '-') {
    negative = s == '-';
    sign = true;
    take(s);
    s = peek();
    if (s == kEof) end_of_file();
  }
  if (!is_digit(s)) bad();
  std::uint64_t acc = 0;
  while (is_digit(s)) {
    acc = add_digit(acc, s);
    take(s);
    s = peek();
  }
  if (s == '*' && !sign && repeat_allowed) {
    take(s);
    if (start_repeat(acc)) return;
    read_integer(it, element, false);
    return;
  }
  if (!ends_value(s)) bad();
  if (acc > (negative ? std::uint64_t{2147483648} : std::uint64_t{2147483647}))
    fault("Integer overflow while reading item " + item());
  std::int32_t v = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(acc))
                            : static_cast<std::int32_t>(acc);
  static_cast<std::int32_t*>(it.target)[element] = v;
  held_ = Held::Int32;
  held_int_ = v;
}

template <class T>
void GeneralRead::read_real(const ItemRef& it, std::uint32_t element, bool repeat_allowed) {
  real_.reset();
  std::uint64_t acc = 0;
  bool digits_only = true;  // every character so far a digit: perhaps a repeat count
  bool any = false;
  int s = peek();
  while (!ends_value(s)) {
    if (s == '*' && digits_only && any && repeat_allowed) {
      take(s);
      if (start_repeat(acc)) return;
      read_real<T>(it, element, false);
      return;
    }
    if (!real_.feed(static_cast<char>(s))) fault("Bad real number in item " + item() + " of list input");
    any = true;
    if (is_digit(s))
      acc = add_digit(acc, s);
    else
      digits_only = false;
    take(s);
    s = peek();
  }
  switch (real_.finish(s == kEof)) {
    case ScanResult::Ok: break;
    case ScanResult::Bad: fault("Bad real number in item " + item() + " of list input");
    case ScanResult::EndOfFile: end_of_file();
    case ScanResult::PointOnly: fault("Error during floating point read");
  }
  // A value that goes nowhere is converted only for the items that a repeat of it
  // still serves.
  if (it.target == nullptr && repeat_left_ == 0) {
    held_ = Held::Float;
    return;
  }
  T v = real_.value<T>();
  if (it.target != nullptr) static_cast<T*>(it.target)[element] = v;
  if constexpr (sizeof(T) == sizeof(float)) {
    held_ = Held::Float;
    held_float_ = v;
  } else {
    held_ = Held::Double;
    held_double_ = v;
  }
}

void GeneralRead::read_quoted(int quote) {
  take(quote);
  for (;;) {
    int s = peek();
    if (s == kEof) return;  // the end of the file closes the text
    take(s);
    if (s == kLineEnd || s == '\r') continue;  // line ends inside quotes are dropped
    if (s == quote) {
      if (peek() != quote) break;
      take(quote);
    }
    append_text(s);
  }
  int s = peek();
  if (!(is_blank(s) || s == ',' || s == ';' || s == '/' || s == kLineEnd || s == '!' || s == kEof))
    fault("Invalid string input in item " + item());
}

void GeneralRead::read_text(const ItemRef& it, std::uint32_t element, bool repeat_allowed) {
  text_.clear();
  int s = peek();
  if (s == '\'' || s == '"') {
    read_quoted(s);
  } else {
    std::uint64_t acc = 0;
    bool digits_only = true;
    bool any = false;
    while (!ends_value(s)) {
      if (s == '*' && digits_only && any && repeat_allowed) {  // digits then *: a repeat count
        take(s);
        if (start_repeat(acc)) return;
        read_text(it, element, false);
        return;
      }
      if (is_digit(s))
        acc = add_digit(acc, s);
      else
        digits_only = false;
      any = true;
      append_text(s);
      take(s);
      s = peek();
    }
  }
  store_text(it, element, text_.data(), text_.size());
  held_ = Held::Text;
}

void GeneralRead::serve_repeat(const ItemRef& it, std::uint32_t element) {
  if (held_ == Held::Null) return;
  auto type_word = [](bool text, bool integer) {
    return text ? "CHARACTER" : integer ? "INTEGER" : "REAL";
  };
  const bool held_text = held_ == Held::Text;
  const bool held_integer = held_ == Held::Int32;
  const bool item_text = it.kind == ItemKind::Text;
  const bool item_integer = it.kind == ItemKind::Int32;
  if (held_text != item_text || held_integer != item_integer)
    fault(std::string("Read type ") + type_word(held_text, held_integer) + " where " +
          type_word(item_text, item_integer) + " was expected for item " + item());
  const bool item_single = it.kind == ItemKind::Float || it.kind == ItemKind::CheckedFloat;
  if (held_ == Held::Double && item_single)
    fault("Read kind 8 REAL where kind 4 is required for item " + item());
  if (held_ == Held::Float && it.kind == ItemKind::Double)
    fault("Read kind 4 REAL where kind 8 is required for item " + item());
  switch (held_) {
    case Held::Int32: static_cast<std::int32_t*>(it.target)[element] = held_int_; break;
    case Held::Double: static_cast<double*>(it.target)[element] = held_double_; break;
    case Held::Float:
      if (it.target != nullptr) static_cast<float*>(it.target)[element] = held_float_;
      break;
    case Held::Text: store_text(it, element, text_.data(), text_.size()); break;
    case Held::Null: break;
  }
}

// ---------------------------------------------------------------------------
// The fast road.

enum CharClass : std::uint8_t { kValue, kBlank, kOther };

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> t{};
  t[' '] = t['\t'] = kBlank;
  t['\n'] = t['\r'] = t[','] = t[';'] = t['/'] = kOther;
  return t;
}
constexpr std::array<std::uint8_t, 256> kClass = make_classes();

std::uint8_t class_of(char c) { return kClass[static_cast<unsigned char>(c)]; }

const char* skip_blanks(const char* p) {
  while (*p == ' ') ++p;
  if (*p == '\t') [[unlikely]]
    while (class_of(*p) == kBlank) ++p;
  return p;
}

// The values that each item type takes on the fast road, in two forms:
// - direct: the commonest form, taken where it stands in one pass over its
//   characters, up to a character that ends a value. Returns where the value
//   ends, or nullptr (nothing stored) for every other form.
// - token: the whole token [b, e) that the blanks and separators delimit, in
//   every form that needs no read state; false hands the read over to the general
//   road, which gives the value or the fault.
// A plain number (number_scan.h) is all value characters, so where it stops is
// where the token ends, and its value is the one that the token form gives; a
// value that from_chars refuses (out of range) goes to the token form too.

const char* direct_value(const char* p, std::int32_t& out) {
  // An optional minus and one to ten digits, within the range (past the 19th
  // digit acc wraps around, and is not used).
  const bool negative = *p == '-';
  const char* q = p + negative;
  const char* digits = q;
  std::uint64_t acc = 0;
  while (is_digit(*q)) acc = acc * 10 + static_cast<unsigned>(*q++ - '0');
  if (static_cast<std::uint64_t>(q - digits - 1) >= 10 || class_of(*q) == kValue) return nullptr;
  if (acc > std::uint64_t{2147483647} + negative) return nullptr;
  out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(acc)) : static_cast<std::int32_t>(acc);
  return q;
}

template <class T>
const char* direct_value(const char* p, T& out) {
  PlainNumber n;
  const char* end = scan_plain_number(p, n);
  if (end == nullptr || class_of(*end) == kValue || !plain_number_value(p, end, n, out)) return nullptr;
  return end;
}

// A value that is checked and not kept: its syntax alone, with no conversion (a
// value beyond the range would read as an infinity, which no one sees).
const char* direct_checked(const char* p) {
  PlainNumber n;
  const char* end = scan_plain_number(p, n);
  if (end == nullptr || class_of(*end) == kValue) return nullptr;
  return end;
}

bool token_value(const char* b, const char* e, std::int32_t& out) {
  const char* q = b;
  bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (q == e) return false;
  std::uint64_t acc = 0;
  for (; q < e; ++q) {
    if (!is_digit(*q)) return false;
    acc = add_digit(acc, *q);
  }
  if (acc > (negative ? std::uint64_t{2147483648} : std::uint64_t{2147483647})) return false;
  out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(acc)) : static_cast<std::int32_t>(acc);
  return true;
}

bool scans_as_real(const char* b, const char* e, RealScanner& scan) {
  for (const char* q = b; q < e; ++q)
    if (!scan.feed(*q)) return false;
  return scan.finish(false) == ScanResult::Ok;
}

template <class T>
bool token_value(const char* b, const char* e, T& out) {
  if (convert_plain(b, e, out)) return true;
  RealScanner scan;
  if (!scans_as_real(b, e, scan)) return false;
  out = scan.value<T>();
  return true;
}

bool token_checked(const char* b, const char* e) {
  PlainNumber n;
  if (scan_plain_number(b, n) == e) return true;
  RealScanner scan;
  return scans_as_real(b, e, scan);
}

bool token_text(const char* b, const char* e, const ItemRef& it, std::uint32_t element) {
  if (*b == '\'' || *b == '"') return false;
  const char* q = b;
  while (q < e && is_digit(*q)) ++q;
  if (q > b && q < e && *q == '*') return false;  // a repeat count
  store_text(it, element, b, static_cast<std::size_t>(e - b));
  return true;
}

// The token form of element `element` of the item, whose token starts at b: where
// the token ends, or nullptr where the general road must take over. Kept out of
// line, away from the direct form's loop.
template <ItemKind kType>
[[gnu::noinline]] const char* token_element(const char* b, const ItemRef& it, std::uint32_t element) {
  const char* end = b;
  while (class_of(*end) == kValue) ++end;
  bool ok = end != b;
  if (ok) {
    if constexpr (kType == ItemKind::Int32) {
      ok = token_value(b, end, static_cast<std::int32_t*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::Double) {
      ok = token_value(b, end, static_cast<double*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::Float) {
      ok = token_value(b, end, static_cast<float*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::CheckedFloat) {
      ok = token_checked(b, end);
    } else {
      ok = token_text(b, end, it, element);
    }
  }
  return ok ? end : nullptr;
}

// The elements of one item, each after p, which moves past it; false where the
// general road must take over: at element `failed`, from p.
template <ItemKind kType>
bool fast_elements(const char*& p, const ItemRef& it, std::uint32_t& failed) {
  // Kept apart from `failed`, which a store into an integer item might alias.
  const std::uint32_t count = it.count;
  for (std::uint32_t element = 0; element < count; ++element) {
    const char* b = skip_blanks(p);
    const char* end = nullptr;
    if constexpr (kType == ItemKind::Int32) {
      end = direct_value(b, static_cast<std::int32_t*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::Double) {
      end = direct_value(b, static_cast<double*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::Float) {
      end = direct_value(b, static_cast<float*>(it.target)[element]);
    } else if constexpr (kType == ItemKind::CheckedFloat) {
      end = direct_checked(b);
    }
    if (end == nullptr) [[unlikely]] {
      end = token_element<kType>(b, it, element);
      if (end == nullptr) {
        failed = element;
        return false;
      }
    }
    p = end;
  }
  return true;
}

// The whole read when it is plain; otherwise as much of it as is plain, then the
// general road for the rest.
void fast_read(Channel& ch, int statement, std::span<const ItemRef> items) {
  ch.set_statement(statement);
  InputBuffer& in = ch.input();
  // A line feed that ends every scan of the fast road.
  const char* ahead = in.line_feed_ahead();
  if (ahead == nullptr) {
    GeneralRead(ch, items).run(Position{}, false);
    return;
  }
  // p stands directly after the last value taken.
  const char* p = in.next();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemRef& it = items[i];
    std::uint32_t element = 0;
    bool whole = true;
    switch (it.kind) {
      case ItemKind::Int32: whole = fast_elements<ItemKind::Int32>(p, it, element); break;
      case ItemKind::Double: whole = fast_elements<ItemKind::Double>(p, it, element); break;
      case ItemKind::Float: whole = fast_elements<ItemKind::Float>(p, it, element); break;
      case ItemKind::CheckedFloat:
        whole = fast_elements<ItemKind::CheckedFloat>(p, it, element);
        break;
      case ItemKind::Text: whole = fast_elements<ItemKind::Text>(p, it, element); break;
      case ItemKind::Call: it.call(it.target); break;
    }
    if (!whole) {
      Position at{i, element, 1 + static_cast<int>(element)};
      for (std::size_t j = 0; j < i; ++j)
        if (items[j].kind != ItemKind::Call) at.number += static_cast<int>(items[j].count);
      in.advance_to(p);
      GeneralRead(ch, items).run(at, at.number > 1);
      return;
    }
  }
  // Whatever stands after the last value on its line is passed over; mostly that
  // is the line end alone.
  p += *p == '\r';
  if (*p != '\n') p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(ahead + 1 - p)));
  in.advance_to(p + 1);
}

}  // namespace

void read_list(Channel& channel, int statement, std::span<const ItemRef> items) {
  fast_read(channel, statement, items);
}

bool try_read_list(Channel& channel, int statement, std::span<const ItemRef> items) {
  try {
    fast_read(channel, statement, items);
    return true;
  } catch (const Fault&) {
    return false;
  }
}

void read_list_general(Channel& channel, int statement, std::span<const ItemRef> items) {
  channel.set_statement(statement);
  GeneralRead(channel, items).run(Position{}, false);
}

}  // namespace common
