/*
 * Recognises a real number one character at a time and converts it afterwards. feed drives a state
 * machine that gathers significant digits, a decimal scale and an exponent, or the letters of an
 * infinity or NaN word; finish judges whether the text may stop there, and to_double or to_float
 * then computes the value from what was gathered. A scanner needs reset before each new number.
 * The plain_number_from_chars functions are separate and convert a complete character range in one
 * step.
 */
#include "common/number_scan.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace common {

namespace {

using plain_detail::is_digit;

bool is_exponent_letter(char c) {
  switch (c) {
    case 'E': case 'e': case 'D': case 'd': case 'Q': case 'q': return true;
    default: return false;
  }
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::string_view kInfinity = "infinity";
constexpr std::string_view kNan = "nan";

bool word_is(const char* w, int n, std::string_view full) {
  return static_cast<std::size_t>(n) == full.size() && std::memcmp(w, full.data(), full.size()) == 0;
}

}  // namespace

// digits_ and word_ keep their old characters; kept_ and word_length_ alone say how many of them
// count.
void RealScanner::reset() {
  state_ = State::Start;
  negative_ = false;
  mantissa_digits_ = false;
  exponent_negative_ = false;
  dropped_nonzero_ = false;
  kept_ = 0;
  word_length_ = 0;
  scale_ = 0;
  exponent_ = 0;
}

// Keeps the value equal to the kept digits times 10^scale_, apart from digits dropped beyond
// kMaxDigits. For 0.0012 the two zeros after the point take scale_ to -2, then 1 and 2 are kept
// and take it to -4: 12 x 10^-4. A dropped digit before the point still raises the scale, one
// after it changes nothing but dropped_nonzero_.
void RealScanner::mantissa_digit(char c, bool after_point) {
  mantissa_digits_ = true;
  if (kept_ == 0 && c == '0') {  // leading zero: only its place counts
    if (after_point) --scale_;
    return;
  }
  if (kept_ < kMaxDigits) {
    digits_[kept_++] = c;
    if (after_point) --scale_;
  } else {
    if (c != '0') dropped_nonzero_ = true;
    if (!after_point) ++scale_;
  }
}

// Returns false when c cannot continue the number. The state is then unchanged, so finish can
// still judge the characters taken before c.
bool RealScanner::feed(char c) {
  switch (state_) {
    case State::Start:
    case State::Sign:
      if (is_digit(c)) {
        mantissa_digit(c, false);
        state_ = State::Int;
        return true;
      }
      if (c == '.') {
        state_ = State::Frac;
        return true;
      }
      if (state_ == State::Start && (c == '+' || c == '-')) {
        negative_ = c == '-';
        state_ = State::Sign;
        return true;
      }
      if (lower(c) == 'i' || lower(c) == 'n') {
        word_[0] = lower(c);
        word_length_ = 1;
        state_ = State::Word;
        return true;
      }
      return false;
    case State::Int:
    case State::Frac:
      if (is_digit(c)) {
        mantissa_digit(c, state_ == State::Frac);
        return true;
      }
      if (c == '.' && state_ == State::Int) {
        state_ = State::Frac;
        return true;
      }
      if (is_exponent_letter(c)) {
        state_ = State::ExpMark;
        return true;
      }
      if (c == '+' || c == '-') {  // an exponent without its letter: 1.5-3
        exponent_negative_ = c == '-';
        state_ = State::ExpSign;
        return true;
      }
      return false;
    case State::ExpMark:
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        state_ = State::ExpSign;
        return true;
      }
      [[fallthrough]];
    case State::ExpSign:
    case State::Exp:
      if (is_digit(c)) {
        // Past the cap further digits are accepted but not added, so a long exponent cannot grow
        // without limit.
        if (exponent_ < kExponentCap) exponent_ = exponent_ * 10 + (c - '0');
        state_ = State::Exp;
        return true;
      }
      return false;
    case State::Word: {
      if (c == '(' && word_is(word_, word_length_, kNan)) {
        state_ = State::NanText;
        return true;
      }
      // Every word so far is the start of one of the two.
      const std::string_view target = word_[0] == 'i' ? kInfinity : kNan;
      if (static_cast<std::size_t>(word_length_) < target.size() && target[word_length_] == lower(c)) {
        word_[word_length_++] = lower(c);
        return true;
      }
      return false;
    }
    case State::NanText:
      if (c == ')') state_ = State::NanClosed;
      return true;
    case State::NanClosed:
      return false;
  }
  return false;
}

// Text that breaks off midway, such as "1E", "-" or "infi", gives EndOfFile if the input ended
// there and Bad otherwise. An empty start is Bad in both cases. "." and ".E5" have no mantissa
// digit and give PointOnly, while "5." is Ok.
ScanResult RealScanner::finish(bool at_end_of_file) const {
  const ScanResult unfinished = at_end_of_file ? ScanResult::EndOfFile : ScanResult::Bad;
  switch (state_) {
    case State::Start:
      return ScanResult::Bad;
    case State::Sign:
    case State::ExpMark:
    case State::ExpSign:
    case State::NanText:
      return unfinished;
    case State::Int:
    case State::Frac:
    case State::Exp:
      return mantissa_digits_ ? ScanResult::Ok : ScanResult::PointOnly;
    case State::Word:
      if (word_is(word_, word_length_, "inf") || word_is(word_, word_length_, kInfinity) ||
          word_is(word_, word_length_, kNan))
        return ScanResult::Ok;
      return unfinished;
    case State::NanClosed:
      return ScanResult::Ok;
  }
  return ScanResult::Bad;
}

// Does not check that the text was complete, so finish has to be asked first. Each type is parsed
// directly from the digits, which spares a float a second rounding by way of double. A NaN ignores
// its sign; zero and infinity keep theirs.
template <class T>
T RealScanner::convert() const {
  using limits = std::numeric_limits<T>;
  if (state_ == State::Word || state_ == State::NanClosed) {
    if (word_[0] == 'n') return limits::quiet_NaN();
    return negative_ ? -limits::infinity() : limits::infinity();
  }
  const T zero = negative_ ? -T(0) : T(0);
  const T infinity = negative_ ? -limits::infinity() : limits::infinity();
  if (kept_ == 0) return zero;
  std::int64_t e = scale_ + (exponent_negative_ ? -exponent_ : exponent_);
  int n = kept_;
  // The value lies in [10^(magnitude-1), 10^magnitude): far beyond either end
  // of every type's range it needs no conversion at all.
  const std::int64_t magnitude = n + e;
  if (magnitude > 400) return infinity;
  if (magnitude < -400) return zero;
  char text[kMaxDigits + 1 + 1 + 24];
  std::memcpy(text, digits_, static_cast<std::size_t>(n));
  // Dropped digits matter when the kept ones lie exactly halfway between two representable values,
  // where a tie could round down. An extra 1 stands for them: digits 25 with e = 3 become 251 with
  // e = 2, slightly above 25000.
  if (dropped_nonzero_) {  // keeps the value strictly above the kept digits
    text[n++] = '1';
    --e;
  }
  text[n++] = 'e';
  char* end = std::to_chars(text + n, text + sizeof text, e).ptr;
  T v{};
  auto r = std::from_chars(text, end, v);
  // from_chars reports overflow and underflow with the same code and leaves v untouched, so the
  // magnitude tells which it was.
  if (r.ec == std::errc::result_out_of_range) return magnitude > 0 ? infinity : zero;
  return negative_ ? -v : v;
}

double RealScanner::to_double() const { return convert<double>(); }
float RealScanner::to_float() const { return convert<float>(); }

namespace {

// Succeeds only if the entire range is one number in from_chars syntax: "1.5x", "+1.5" and "1D5"
// all fail, as does a value out of range. out is written on success alone.
template <class T>
bool from_chars_whole(const char* begin, const char* end, T& out) {
  T v;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  out = v;
  return true;
}

}  // namespace

bool plain_number_from_chars(const char* begin, const char* end, double& out) {
  return from_chars_whole(begin, end, out);
}
bool plain_number_from_chars(const char* begin, const char* end, float& out) {
  return from_chars_whole(begin, end, out);
}

}  // namespace common
