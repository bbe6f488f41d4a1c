#pragma once
// Fixed-length, blank-padded texts: the only text type the programs' files know.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace common {

// Returns `s` less its trailing blanks (leading blanks stay).
constexpr std::string_view trim_trailing(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Stores `s` left-justified into `dst`: cut to its length, or padded with blanks.
inline void assign_padded(std::span<char> dst, std::string_view s) {
  std::size_t n = s.size() < dst.size() ? s.size() : dst.size();
  for (std::size_t i = 0; i < n; ++i) dst[i] = s[i];
  for (std::size_t i = n; i < dst.size(); ++i) dst[i] = ' ';
}

template <std::size_t N>
struct Text {
  std::array<char, N> c;

  Text() { c.fill(' '); }
  explicit Text(std::string_view s) { assign(s); }

  static constexpr std::size_t size() { return N; }
  void assign(std::string_view s) { assign_padded(std::span<char>(c), s); }
  std::string_view view() const { return {c.data(), N}; }
  std::string_view trimmed() const { return trim_trailing(view()); }
  std::span<char> span() { return std::span<char>(c); }
  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  bool operator==(const Text&) const = default;
};

}  // namespace common
