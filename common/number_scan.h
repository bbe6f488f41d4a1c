#pragma once
// The real numbers of free-format input: their syntax, taken one character at a
// time so that a value of any length needs no more than a fixed buffer, and their
// conversion, correctly rounded straight from the decimal text to the item's type.

#include <cstddef>
#include <cstdint>

namespace common {

enum class ScanResult : std::uint8_t {
  Ok,
  Bad,        // not a real value
  EndOfFile,  // the file ended inside an unfinished value
  PointOnly,  // a mantissa that is a decimal point alone
};

class RealScanner {
 public:
  RealScanner() { reset(); }
  void reset();

  // Takes the next character of the value (never one that ends a value); false
  // when the character cannot stand there.
  bool feed(char c);
  // The value has ended: at the end of the file when at_end_of_file, else at a
  // character that ends a value.
  ScanResult finish(bool at_end_of_file) const;

  // The value of a finished scan whose result was Ok.
  double to_double() const;
  float to_float() const;
  template <class T>
  T value() const {
    if constexpr (sizeof(T) == sizeof(float)) return to_float(); else return to_double();
  }

 private:
  enum class State : std::uint8_t {
    Start, Sign, Int, Frac, ExpMark, ExpSign, Exp, Word, NanText, NanClosed,
  };
  // A correctly rounded conversion never needs more significant digits than this;
  // the digits after them only tell whether the value lies above the kept ones.
  static constexpr int kMaxDigits = 800;
  static constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

  void mantissa_digit(char c, bool after_point);
  template <class T>
  T convert() const;

  State state_;
  bool negative_;
  bool mantissa_digits_;  // the mantissa holds at least one digit
  bool exponent_negative_;
  bool dropped_nonzero_;  // a nonzero digit beyond kMaxDigits was dropped
  int kept_;              // significant digits kept in digits_
  int word_length_;
  std::int64_t scale_;     // value = digits_ x 10^(scale_ + exponent)
  std::int64_t exponent_;  // the written exponent's magnitude, saturated
  char word_[8];
  char digits_[kMaxDigits];
};

// The fast road for the common token: an optional minus, digits with at most one
// point and an optional e/E exponent. Returns false, leaving `out` alone, when the
// token has any other form or its value is out of the type's range; the scanner
// then decides.
bool convert_plain(const char* begin, const char* end, double& out);
bool convert_plain(const char* begin, const char* end, float& out);

}  // namespace common
