#pragma once
// Field editors of the record formats: each writes exactly w characters of one
// value into a caller's buffer, right-justified, or w asterisks when the value does
// not fit. Digits are the exact binary value rounded to nearest, ties to even.
// A single-precision value is widened to double (exactly) before it is edited.

#include <cstdint>

namespace common {

// Iw: the decimal digits, a minus sign before them for a negative value.
void edit_integer(char* out, std::uint32_t w, std::int32_t v);

// Fw.d: integer part (empty below 1), a point, exactly d decimals.
void edit_fixed(char* out, std::uint32_t w, std::uint32_t d, double x);

// ESw.d: one digit 1-9 (0 for zero), a point, d decimals and a four-character
// exponent: "E+02", or "+100" / "-300" for exponents of three digits.
void edit_scientific(char* out, std::uint32_t w, std::uint32_t d, double x);

// G24.8, the one general number field of the system: F20.(9-j) and four blanks
// for B0 <= |x| < B9, else 0.dddddddd and the exponent, in 24 characters.
inline constexpr std::uint32_t kGeneralWidth = 24;
inline constexpr std::uint32_t kGeneralDigits = 8;
void edit_general(char* out, double x);

// The bounds of the general field: Bj is the double nearest to 10^(j-1) * 0.999999995.
// They are written out, not computed: the product in double arithmetic is a
// neighbour of the bound for some j and would move the switch between the forms.
inline constexpr double kGeneralB0 = 0.0999999995;
inline constexpr double kGeneralB1 = 0.999999995;
inline constexpr double kGeneralB2 = 9.99999995;
inline constexpr double kGeneralB3 = 99.9999995;
inline constexpr double kGeneralB4 = 999.999995;
inline constexpr double kGeneralB5 = 9999.99995;
inline constexpr double kGeneralB6 = 99999.9995;
inline constexpr double kGeneralB7 = 999999.995;
inline constexpr double kGeneralB8 = 9999999.95;
inline constexpr double kGeneralB9 = 99999999.5;
inline constexpr double kGeneralBounds[10] = {kGeneralB0, kGeneralB1, kGeneralB2, kGeneralB3,
                                               kGeneralB4, kGeneralB5, kGeneralB6, kGeneralB7,
                                               kGeneralB8, kGeneralB9};

// The editors take a fast path for the common magnitudes; these are the general
// conversions behind it, kept callable so that the two can be compared.
namespace field_edit_general {
void edit_fixed(char* out, std::uint32_t w, std::uint32_t d, double x);
void edit_scientific(char* out, std::uint32_t w, std::uint32_t d, double x);
void edit_general(char* out, double x);
}  // namespace field_edit_general

}  // namespace common
