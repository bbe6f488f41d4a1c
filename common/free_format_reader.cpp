#include "common/free_format_reader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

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

char* text_target(const ListItem& it, std::uint32_t element) {
  return static_cast<char*>(it.target) + static_cast<std::size_t>(element) * it.length;
}

void store_text(const ListItem& it, std::uint32_t element, const char* s, std::size_t n) {
  char* dst = text_target(it, element);
  std::size_t m = n < it.length ? n : it.length;
  if (m > 0) std::memcpy(dst, s, m);
  if (m < it.length) std::memset(dst + m, ' ', it.length - m);
}

// ---------------------------------------------------------------------------
// The general road.

class GeneralRead {
 public:
  GeneralRead(Channel& channel, int statement, std::span<const ListItem> items)
      : ch_(channel), statement_(statement), items_(items) {}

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

  void fill(const ListItem& it, std::uint32_t element);
  void pass_separator();
  void end_read();

  void read_integer(const ListItem& it, std::uint32_t element, bool repeat_allowed);
  template <class T>
  void read_real(const ListItem& it, std::uint32_t element, bool repeat_allowed);
  void read_text(const ListItem& it, std::uint32_t element, bool repeat_allowed);
  void read_quoted(int quote);
  // After the asterisk of a repeat count: true when the value is null. The value
  // after the asterisk is read as a plain value: it cannot start a second repeat.
  bool start_repeat(std::uint64_t count);
  void serve_repeat(const ListItem& it, std::uint32_t element);
  void append_text(int c) {
    if (text_.size() < text_cap_) text_.push_back(static_cast<char>(c));
  }

  [[noreturn]] void fault(std::string cause) { raise_fault(statement_, ch_, std::move(cause)); }
  [[noreturn]] void end_of_file() { fault("End of file"); }
  std::string item() const { return std::to_string(number_); }

  Channel& ch_;
  int statement_;
  std::span<const ListItem> items_;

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
  if (ch_.cur == ch_.lim && !ch_.refill(statement_)) return kEof;
  unsigned char c = static_cast<unsigned char>(*ch_.cur);
  if (c == '\n') return kLineEnd;
  if (c == '\r') {
    if (ch_.cur + 1 == ch_.lim && !ch_.fill_more(statement_)) return '\r';
    if (ch_.cur[1] == '\n') return kLineEnd;
  }
  return c;
}

void GeneralRead::take(int s) {
  ch_.cur += (s == kLineEnd && *ch_.cur == '\r') ? 2 : 1;
  line_end_taken_ = s == kLineEnd;
}

void GeneralRead::run(Position from, bool separator_pending) {
  text_cap_ = 0;
  for (const ListItem& it : items_)
    if (it.type == ListItem::Type::Text && it.length > text_cap_) text_cap_ = it.length;
  if (separator_pending) pass_separator();
  number_ = from.number - 1;
  for (std::size_t i = from.index; i < items_.size(); ++i) {
    const ListItem& it = items_[i];
    if (it.type == ListItem::Type::Call) {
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

void GeneralRead::fill(const ListItem& it, std::uint32_t element) {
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
  switch (it.type) {
    case ListItem::Type::Int32: read_integer(it, element, true); break;
    case ListItem::Type::Double: read_real<double>(it, element, true); break;
    case ListItem::Type::Float: read_real<float>(it, element, true); break;
    case ListItem::Type::Text: read_text(it, element, true); break;
    case ListItem::Type::Call: break;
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
    if (ch_.cur == ch_.lim && !ch_.refill(statement_)) return;
    const void* nl = std::memchr(ch_.cur, '\n', static_cast<std::size_t>(ch_.lim - ch_.cur));
    if (nl != nullptr) {
      ch_.cur = static_cast<const char*>(nl) + 1;
      return;
    }
    ch_.cur = ch_.lim;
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

void GeneralRead::read_integer(const ListItem& it, std::uint32_t element, bool repeat_allowed) {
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
void GeneralRead::read_real(const ListItem& it, std::uint32_t element, bool repeat_allowed) {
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
  T v = real_.value<T>();
  static_cast<T*>(it.target)[element] = v;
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

void GeneralRead::read_text(const ListItem& it, std::uint32_t element, bool repeat_allowed) {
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

void GeneralRead::serve_repeat(const ListItem& it, std::uint32_t element) {
  if (held_ == Held::Null) return;
  auto type_word = [](bool text, bool integer) {
    return text ? "CHARACTER" : integer ? "INTEGER" : "REAL";
  };
  const bool held_text = held_ == Held::Text;
  const bool held_integer = held_ == Held::Int32;
  const bool item_text = it.type == ListItem::Type::Text;
  const bool item_integer = it.type == ListItem::Type::Int32;
  if (held_text != item_text || held_integer != item_integer)
    fault(std::string("Read type ") + type_word(held_text, held_integer) + " where " +
          type_word(item_text, item_integer) + " was expected for item " + item());
  if (held_ == Held::Double && it.type == ListItem::Type::Float)
    fault("Read kind 8 REAL where kind 4 is required for item " + item());
  if (held_ == Held::Float && it.type == ListItem::Type::Double)
    fault("Read kind 4 REAL where kind 8 is required for item " + item());
  switch (held_) {
    case Held::Int32: static_cast<std::int32_t*>(it.target)[element] = held_int_; break;
    case Held::Double: static_cast<double*>(it.target)[element] = held_double_; break;
    case Held::Float: static_cast<float*>(it.target)[element] = held_float_; break;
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

bool fast_integer(const char* b, const char* e, std::int32_t& out) {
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

template <class T>
bool fast_real(const char* b, const char* e, T& out) {
  if (convert_plain(b, e, out)) return true;
  RealScanner scan;
  for (const char* q = b; q < e; ++q)
    if (!scan.feed(*q)) return false;
  if (scan.finish(false) != ScanResult::Ok) return false;
  out = scan.value<T>();
  return true;
}

// The commonest value of all, converted where it stands, so that its characters
// are looked at once: a number that std::from_chars takes whole, up to a character
// that ends a value. Returns where the value ends, or nullptr (nothing stored) for
// every other form, which the token scan below then decides. What from_chars takes
// (a minus, digits, a point, an e or E with its sign and digits) is all value
// characters, so where it stops is where that scan would end the token, and its
// value is the one that road gives; whatever it refuses (a result out of range
// too) goes to that road.
template <class T>
const char* direct_number(const char* p, const char* nl, T& out) {
  if constexpr (!std::is_integral_v<T>) {
    // INF and NAN, which from_chars knows too, go to the scan; so does a lone point.
    const char* q = p + (*p == '-');
    if (!(is_digit(*q) || (*q == '.' && is_digit(q[1])))) return nullptr;
  }
  T v;
  const auto r = std::from_chars(p, nl, v);
  if (r.ec != std::errc() || class_of(*r.ptr) == kValue) return nullptr;
  out = v;
  return r.ptr;
}

// The same for a 32-bit integer, without the library call: an optional minus and
// at most ten digits, up to a character that ends a value, within the range.
// Everything else (a plus, more digits, an overflow, any other character) goes to
// the token scan, which gives the same value or the fault.
const char* direct_integer(const char* p, std::int32_t& out) {
  const char* q = p + (*p == '-');
  const char* digits = q;
  std::uint64_t acc = 0;
  while (is_digit(*q) && q - digits < 10) acc = add_digit(acc, *q++);
  if (q == digits || class_of(*q) == kValue) return nullptr;
  const bool negative = *p == '-';
  if (acc > (negative ? std::uint64_t{2147483648} : std::uint64_t{2147483647})) return nullptr;
  out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(acc)) : static_cast<std::int32_t>(acc);
  return q;
}

bool fast_text(const char* b, const char* e, const ListItem& it, std::uint32_t element) {
  if (*b == '\'' || *b == '"') return false;
  const char* q = b;
  while (q < e && is_digit(*q)) ++q;
  if (q > b && q < e && *q == '*') return false;  // a repeat count
  store_text(it, element, b, static_cast<std::size_t>(e - b));
  return true;
}

// The whole read when it is plain; otherwise as much of it as is plain, then the
// general road for the rest.
void fast_read(Channel& ch, int statement, std::span<const ListItem> items) {
  const char* p = ch.cur;
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(ch.lim - p)));
  if (nl == nullptr) {
    GeneralRead(ch, statement, items).run(Position{}, false);
    return;
  }
  // The line feed ends every scan below.
  Position at;
  const char* boundary = p;  // directly after the last value taken
  for (; at.index < items.size(); ++at.index) {
    const ListItem& it = items[at.index];
    if (it.type == ListItem::Type::Call) {
      it.call(it.target);
      continue;
    }
    for (at.element = 0; at.element < it.count; ++at.element) {
      while (class_of(*p) == kBlank) ++p;
      const char* b = p;
      const char* direct = nullptr;
      switch (it.type) {
        case ListItem::Type::Int32:
          direct = direct_integer(p, static_cast<std::int32_t*>(it.target)[at.element]);
          break;
        case ListItem::Type::Double:
          direct = direct_number(p, nl, static_cast<double*>(it.target)[at.element]);
          break;
        case ListItem::Type::Float:
          direct = direct_number(p, nl, static_cast<float*>(it.target)[at.element]);
          break;
        default:
          break;
      }
      if (direct != nullptr) {
        p = boundary = direct;
        ++at.number;
        continue;
      }
      while (class_of(*p) == kValue) ++p;
      bool ok = b != p;
      if (ok) {
        switch (it.type) {
          case ListItem::Type::Int32:
            ok = fast_integer(b, p, static_cast<std::int32_t*>(it.target)[at.element]);
            break;
          case ListItem::Type::Double:
            ok = fast_real(b, p, static_cast<double*>(it.target)[at.element]);
            break;
          case ListItem::Type::Float:
            ok = fast_real(b, p, static_cast<float*>(it.target)[at.element]);
            break;
          case ListItem::Type::Text:
            ok = fast_text(b, p, it, at.element);
            break;
          case ListItem::Type::Call:
            break;
        }
      }
      if (!ok) {
        ch.cur = boundary;
        GeneralRead(ch, statement, items).run(at, at.number > 1);
        return;
      }
      boundary = p;
      ++at.number;
    }
  }
  // Whatever stands after the last value on its line is passed over.
  ch.cur = nl + 1;
}

}  // namespace

void read_list(Channel& channel, int statement, std::span<const ListItem> items) {
  fast_read(channel, statement, items);
}

bool try_read_list(Channel& channel, int statement, std::span<const ListItem> items) {
  try {
    fast_read(channel, statement, items);
    return true;
  } catch (const Fault&) {
    return false;
  }
}

void read_list_general(Channel& channel, int statement, std::span<const ListItem> items) {
  GeneralRead(channel, statement, items).run(Position{}, false);
}

}  // namespace common
