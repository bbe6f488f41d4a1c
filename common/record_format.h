#pragma once
// Record formats: a parenthesised list of edit items such as "(3I4,ES14.6)" that
// fixes every field of one text record. Parse a format once and reuse it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/channel.h"
#include "common/text.h"

namespace common {

class RecordFormat {
 public:
  enum class Kind : std::uint8_t { Integer, Fixed, Scientific, General, Text, Blanks, Literal };
  struct EditItem {
    Kind kind;
    bool has_width;      // A without a width takes the whole text
    std::uint32_t width; // field width; for Blanks the count of blanks
    std::uint32_t decimals;
    std::string literal; // Literal only
  };

  // Parses "(...)"; letters in either case; what follows the closing parenthesis is ignored.
  explicit RecordFormat(std::string_view text);

  // Repeat counts expanded: "3I4" is three items.
  const std::vector<EditItem>& items() const { return items_; }

  // True when the format holds a one-digit integer field (I1). A read with such a
  // format takes its record as a line: after the last field a lone CR ends it as
  // LF and CR LF do. A read of text fields alone skips a lone CR after its last
  // field as part of the record.
  bool has_digit_fields() const { return has_digit_fields_; }

 private:
  std::vector<EditItem> items_;
  bool has_digit_fields_ = false;
};

// One value of a formatted write; an array supplies each element as one value.
struct FormatValue {
  enum class Kind : std::uint8_t { Int32, Double, Float, Text };
  Kind kind;
  const void* data;
  std::uint32_t count;   // elements (1 for a scalar or a text)
  std::uint32_t length;  // characters of a text
};

inline FormatValue format_value(const std::int32_t& v) { return {FormatValue::Kind::Int32, &v, 1, 0}; }
inline FormatValue format_value(const double& v) { return {FormatValue::Kind::Double, &v, 1, 0}; }
inline FormatValue format_value(const float& v) { return {FormatValue::Kind::Float, &v, 1, 0}; }
inline FormatValue format_value(std::string_view s) {
  return {FormatValue::Kind::Text, s.data(), 1, static_cast<std::uint32_t>(s.size())};
}
inline FormatValue format_value(const char* s) { return format_value(std::string_view(s)); }
inline FormatValue format_value(const std::string& s) { return format_value(std::string_view(s)); }
template <std::size_t N>
FormatValue format_value(const Text<N>& t) { return format_value(t.view()); }
inline FormatValue format_value(std::span<const std::int32_t> a) {
  return {FormatValue::Kind::Int32, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}
inline FormatValue format_value(std::span<const double> a) {
  return {FormatValue::Kind::Double, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}
inline FormatValue format_value(std::span<const float> a) {
  return {FormatValue::Kind::Float, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}

// Writes one record (one per pass through the format when format reversion applies).
void write_formatted_values(Channel& channel, int statement, const RecordFormat& format,
                            std::span<const FormatValue> values);
// Writes one record into a text variable, blank-filling what it does not reach;
// faults with "End of record" when the record is longer than the variable.
void write_formatted_text_values(std::span<char> variable, int statement,
                                 const RecordFormat& format, std::span<const FormatValue> values);

template <class... T>
void write_formatted(Channel& channel, int statement, const RecordFormat& format,
                     const T&... values) {
  const FormatValue list[] = {format_value(values)...};
  write_formatted_values(channel, statement, format, list);
}
inline void write_formatted(Channel& channel, int statement, const RecordFormat& format) {
  write_formatted_values(channel, statement, format, {});
}

template <class... T>
void write_formatted_text(std::span<char> variable, int statement, const RecordFormat& format,
                          const T&... values) {
  const FormatValue list[] = {format_value(values)...};
  write_formatted_text_values(variable, statement, format, list);
}

// A target of a formatted read: a text variable (A fields) or 32-bit integers
// (one-digit integer fields), an array supplying each element as one target.
struct FormatTarget {
  enum class Kind : std::uint8_t { Text, Int32 };
  Kind kind;
  void* data;
  std::uint32_t count;
  std::uint32_t length;
};

template <std::size_t N>
FormatTarget format_target(Text<N>& t) { return {FormatTarget::Kind::Text, t.data(), 1, static_cast<std::uint32_t>(N)}; }
inline FormatTarget format_target(std::span<char> t) {
  return {FormatTarget::Kind::Text, t.data(), 1, static_cast<std::uint32_t>(t.size())};
}
inline FormatTarget format_target(std::span<std::int32_t> a) {
  return {FormatTarget::Kind::Int32, a.data(), static_cast<std::uint32_t>(a.size()), 0};
}

// Takes exactly one record of the channel and fills the targets; faults with
// "End of file" when no character is left at the start of the read.
void read_formatted_targets(Channel& channel, int statement, const RecordFormat& format,
                            std::span<const FormatTarget> targets);

template <class... T>
void read_formatted(Channel& channel, int statement, const RecordFormat& format, T&&... targets) {
  const FormatTarget list[] = {format_target(targets)...};
  read_formatted_targets(channel, statement, format, list);
}

}  // namespace common
