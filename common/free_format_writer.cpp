/*
 * Builds one output record from a list of values. write_free_format_values walks the items and
 * their elements, puts the separating blanks and passes texts on as they are, while numbers go
 * straight into columns reserved in the channel's output. edit_list_double fills 25 of these for a
 * real, with right_justify blank-padding on the left. The record is closed after the last value.
 */
#include "common/free_format_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace common {

namespace {

// n must not exceed width: pad is unsigned and would wrap to a huge count.
void right_justify(char* out, std::size_t width, const char* s, std::size_t n) {
  std::size_t pad = width - n;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, s, n);
}

}  // namespace

void edit_list_double(char* out, double x) {
  char buf[64];
  if (std::isnan(x)) {
    right_justify(out, 25, "NaN", 3);
    return;
  }
  if (std::isinf(x)) {
    if (x > 0)
      right_justify(out, 25, "Infinity", 8);
    else
      right_justify(out, 25, "-Infinity", 9);
    return;
  }
  const double m = std::fabs(x);
  if (m == 0.0) {
    const char* z = std::signbit(x) ? "-0.0000000000000000" : "0.0000000000000000";
    right_justify(out, 20, z, std::strlen(z));
    std::memset(out + 20, ' ', 5);
    return;
  }
  // The double nearest 0.1 lies above one tenth, so this compares with 0.1 exactly.
  if (m >= 0.1 && m < 1e17) {
    // k counts the digits before the point, so 17 - k decimals keep 17 significant digits: 123.5
    // gives k = 3 and 14 decimals. Below 1, k stays 0 and 17 decimals follow "0.", which with a
    // minus sign just fills the 20 columns.
    int k = 0;
    if (m >= 1.0) {
      double p = 1.0;
      while (k < 17 && m >= p) {
        ++k;
        p *= 10.0;  // powers of ten up to 1e17 are exact doubles
      }
    }
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 17 - k);
    std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    // With zero decimals to_chars writes no point.
    if (k == 17) buf[n++] = '.';
    right_justify(out, 20, buf, n);
    std::memset(out + 20, ' ', 5);
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 16);
  // to_chars gives d.dddde-05 (at least two exponent digits): make it E-005.
  char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
  char sign = e[1];
  const char* digits = e + 2;
  std::size_t nd = static_cast<std::size_t>(r.ptr - digits);
  char exp3[3] = {'0', '0', '0'};
  // Right-aligned over the zeros: "05" becomes "005", while "308" replaces all three.
  std::memcpy(exp3 + (3 - nd), digits, nd);
  std::size_t n = static_cast<std::size_t>(e - buf);
  buf[n++] = 'E';
  buf[n++] = sign;
  std::memcpy(buf + n, exp3, 3);
  n += 3;
  right_justify(out, 25, buf, n);
}

void write_free_format_values(Channel& channel, int statement, std::span<const ItemValue> values) {
  RecordOutput& out = channel.output();
  out.put(' ');
  bool first = true;
  bool last_text = false;
  for (const ItemValue& v : values) {
    const bool is_text = v.kind == ItemKind::Text;
    for (std::uint32_t e = 0; e < v.count; ++e) {
      // Adjacent texts join without a blank. An empty array changes neither flag, so texts on both
      // sides of it still join.
      if (!first && !(is_text && last_text)) out.put(' ');
      switch (v.kind) {
        case ItemKind::Text:
          out.put(v.text());
          break;
        case ItemKind::Int32: {
          char buf[16];
          auto r = std::to_chars(buf, buf + sizeof buf, static_cast<const std::int32_t*>(v.data)[e]);
          // The longest value, -2147483648, takes all 11 columns.
          right_justify(out.reserve(11), 11, buf, static_cast<std::size_t>(r.ptr - buf));
          break;
        }
        case ItemKind::Double:
          edit_list_double(out.reserve(25), static_cast<const double*>(v.data)[e]);
          break;
        case ItemKind::Float:
          edit_list_double(out.reserve(25), static_cast<double>(static_cast<const float*>(v.data)[e]));
          break;
        case ItemKind::CheckedFloat:
        case ItemKind::Call:
          break;  // read items only: no value to write
      }
      first = false;
      last_text = is_text;
    }
  }
  out.end_record(statement);
}

}  // namespace common
