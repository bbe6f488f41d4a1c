#pragma once
// Record formats: a parenthesised list of edit items such as "(3I4,ES14.6)" that
// fixes every field of one text record.
//
// A fixed format is a named constant beside the code that writes or reads with
// it, parsed at compile time:
//     constexpr common::FormatView kWellFormat = common::fixed_format<"(3I4,ES14.6)">;
// A format whose text is only known at run time (one held in a text variable) is
// parsed once into a RecordFormat. Reads and writes take either as a FormatView.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/channel.h"
#include "common/field_edit.h"
#include "common/items.h"

namespace common {

enum class EditKind : std::uint8_t { Integer, Fixed, Scientific, General, Text, Blanks, Literal };

struct EditItem {
  EditKind kind = EditKind::Integer;
  bool has_width = true;       // A without a width takes the whole text
  std::uint32_t width = 0;     // field width; for Blanks the count of blanks
  std::uint32_t decimals = 0;
  std::string_view literal;    // Literal only: a view into the format's text
};

// A parsed format: its edit items, repeat counts expanded ("3I4" is three items).
// Small enough to be passed in two registers.
class FormatView {
 public:
  constexpr FormatView(std::span<const EditItem> items, bool has_digit_fields)
      : items_(items.data()),
        size_(static_cast<std::uint32_t>(items.size())),
        has_digit_fields_(has_digit_fields) {}

  constexpr std::span<const EditItem> items() const { return {items_, size_}; }
  // True when the format holds a one-digit integer field (I1). A read with such a
  // format takes its record as a line: after the last field a lone CR ends it as
  // LF and CR LF do. A read of text fields alone skips a lone CR after its last
  // field as part of the record.
  constexpr bool has_digit_fields() const { return has_digit_fields_; }

 private:
  const EditItem* items_;
  std::uint32_t size_;  // at most format_parse::kMaxItems
  bool has_digit_fields_;
};

// ---- Parsing, one parser for both times.

namespace format_parse {

// Repeat counts expand into items: a bound on the whole keeps a text of a few
// hundred characters from asking for gigabytes. No format of the programs comes
// near it (the longest has 335 items).
inline constexpr std::size_t kMaxItems = 100'000;

// The formats are fixed texts of the programs (one is held in a variable, but its
// text is fixed too), so a malformed one is a fault of the program itself: it
// throws std::invalid_argument, and at compile time it stops the build.
[[noreturn]] void bad_format(std::string_view text, std::string_view why);

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
 public:
  constexpr explicit Scanner(std::string_view text) : text_(text) {}

  constexpr bool done() const { return i_ >= text_.size(); }
  constexpr char peek() const { return done() ? '\0' : text_[i_]; }
  constexpr char next_letter() { return done() ? '\0' : upper(text_[i_++]); }
  constexpr void skip_blanks() {
    while (!done() && text_[i_] == ' ') ++i_;
  }
  constexpr bool number(std::uint32_t& n) {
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
  constexpr std::uint32_t width() {
    std::uint32_t w = 0;
    if (!number(w) || w == 0) fail("field width expected");
    return w;
  }
  constexpr std::uint32_t decimals() {
    skip_blanks();
    if (peek() != '.') fail("'.' expected");
    ++i_;
    std::uint32_t d = 0;
    if (!number(d)) fail("decimals expected");
    return d;
  }
  constexpr std::string_view literal(std::uint32_t n) {
    if (text_.size() - i_ < n) fail("literal runs past the end");
    const std::string_view s = text_.substr(i_, n);
    i_ += n;
    return s;
  }
  // Not a constant expression: a bad fixed format stops the build here.
  [[noreturn]] void fail(std::string_view why) const { bad_format(text_, why); }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// Parses "(...)" (letters in either case; what follows the closing parenthesis is
// ignored), calling emit(item, count) for each edit item and its repeat count.
// Returns whether the format holds a one-digit integer field.
template <class Emit>
constexpr bool parse(std::string_view text, Emit&& emit) {
  Scanner s(text);
  bool digit_fields = false;
  std::size_t total = 0;
  s.skip_blanks();
  if (s.next_letter() != '(') s.fail("'(' expected");
  s.skip_blanks();
  if (s.peek() == ')') return false;
  for (;;) {
    std::uint32_t count = 1;
    const bool counted = s.number(count);
    if (counted && count == 0) s.fail("zero count");
    s.skip_blanks();
    EditItem item;
    switch (s.next_letter()) {
      case 'I':
        item.width = s.width();
        break;
      case 'F':
        item.kind = EditKind::Fixed;
        item.width = s.width();
        item.decimals = s.decimals();
        break;
      case 'E':
        if (s.next_letter() != 'S') s.fail("only ES of the exponent fields");
        item.kind = EditKind::Scientific;
        item.width = s.width();
        item.decimals = s.decimals();
        break;
      case 'G':
        item.kind = EditKind::General;
        item.width = s.width();
        item.decimals = s.decimals();
        if (item.width != kGeneralWidth || item.decimals != kGeneralDigits) s.fail("only G24.8 of the general fields");
        break;
      case 'A': {
        item.kind = EditKind::Text;
        std::uint32_t w = 0;
        item.has_width = s.number(w);
        if (item.has_width) {
          if (w == 0) s.fail("zero width");
          item.width = w;
        }
        break;
      }
      case 'X':
        item.kind = EditKind::Blanks;
        item.width = count;
        count = 1;
        break;
      case 'H':
        if (!counted) s.fail("H needs its length");
        item.kind = EditKind::Literal;
        item.width = count;
        item.literal = s.literal(count);
        count = 1;
        break;
      default:
        s.fail("unknown edit item");
    }
    if (item.kind == EditKind::Integer && item.width == 1) digit_fields = true;
    if (count > kMaxItems - total) s.fail("too many edit items");
    total += count;
    emit(item, count);
    s.skip_blanks();
    const char sep = s.next_letter();
    if (sep == ')') return digit_fields;  // what follows the closing parenthesis is ignored
    if (sep != ',') s.fail("',' or ')' expected");
  }
}

constexpr std::size_t count_items(std::string_view text) {
  std::size_t n = 0;
  parse(text, [&](const EditItem&, std::uint32_t count) { n += count; });
  return n;
}

// A format text as a template argument.
template <std::size_t N>
struct Literal {
  char text[N]{};
  consteval Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

}  // namespace format_parse

// A format parsed at compile time into storage of its own size.
template <std::size_t N>
class FixedFormat {
 public:
  consteval explicit FixedFormat(std::string_view text) {
    std::size_t i = 0;
    has_digit_fields_ = format_parse::parse(text, [&](const EditItem& item, std::uint32_t count) {
      for (std::uint32_t r = 0; r < count; ++r) items_[i++] = item;
    });
  }
  constexpr operator FormatView() const { return {items_, has_digit_fields_}; }

 private:
  std::array<EditItem, N> items_{};
  bool has_digit_fields_ = false;
};

// The parsed form of a format text known at compile time; its literals are views
// into the text, which lives as long as the program.
template <format_parse::Literal F>
inline constexpr FixedFormat<format_parse::count_items(F.view())> fixed_format{F.view()};

// A format parsed at run time, from a text that the program holds in a variable.
class RecordFormat {
 public:
  explicit RecordFormat(std::string_view text);
  RecordFormat(const RecordFormat& other) : RecordFormat(other.text()) {}
  RecordFormat& operator=(const RecordFormat&) = delete;

  std::span<const EditItem> items() const { return items_; }
  bool has_digit_fields() const { return has_digit_fields_; }
  std::string_view text() const { return *text_; }
  operator FormatView() const { return {items_, has_digit_fields_}; }

 private:
  std::unique_ptr<const std::string> text_;  // the literals' characters, wherever the format goes
  std::vector<EditItem> items_;
  bool has_digit_fields_ = false;
};

// ---- Writing and reading.

// Writes one record (one per pass through the format when format reversion applies).
void write_formatted_values(Channel& channel, int statement, FormatView format,
                            std::span<const ItemValue> values);
// Writes one record into a text variable, blank-filling what it does not reach;
// faults with "End of record" when the record is longer than the variable.
void write_formatted_text_values(std::span<char> variable, int statement, FormatView format,
                                 std::span<const ItemValue> values);

template <class... T>
void write_formatted(Channel& channel, int statement, FormatView format, const T&... values) {
  const std::array<ItemValue, sizeof...(T)> list{ItemValue(values)...};
  write_formatted_values(channel, statement, format, list);
}

template <class... T>
void write_formatted_text(std::span<char> variable, int statement, FormatView format,
                          const T&... values) {
  const std::array<ItemValue, sizeof...(T)> list{ItemValue(values)...};
  write_formatted_text_values(variable, statement, format, list);
}

// Takes exactly one record of the channel and fills the items: text variables (A
// fields) or 32-bit integers (one-digit integer fields). Faults with "End of
// file" when no character is left at the start of the read.
void read_formatted_items(Channel& channel, int statement, FormatView format,
                          std::span<const ItemRef> items);

template <class... T>
void read_formatted(Channel& channel, int statement, FormatView format, T&&... items) {
  const std::array<ItemRef, sizeof...(T)> list{ItemRef(items)...};
  read_formatted_items(channel, statement, format, list);
}

}  // namespace common
