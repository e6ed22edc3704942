// Fixed-width number fields and their reading back.
#pragma once
#include <cstdint>

#include "shared/export.h"

// Writes `value` right-aligned in a field of `width` characters for the
// integer part (sign and separators included), followed, when `decimals` is
// not 0, by a point and that many decimals; the field is NUL-terminated, so
// `out` needs width + 1 + decimals + 1 bytes (width + 1 without decimals).
// The value is rounded half away from zero on its decimal digits.
// Modes: 1 plain, 2 thousands separators, 3 separators and trailing decimal
// zeros blanked, 4 leading zeros; 5-8 as 1-4 but a value that rounds to zero
// gives a blank field. 0 acts as 1, above 8 as 5. A value the field cannot
// hold (or no finite value) fills the whole field with "*".
YORB_EXPORT void DblToStr(uint8_t mode, double value, char* out, uint8_t width, uint8_t decimals);
// Reads a number as the C library does (leading blanks, sign, digits, point,
// exponent; reading stops at the first character that does not fit) after
// removing every ","; a text without a number gives 0. Reads at most the
// first 16,383 characters.
YORB_EXPORT double StrToDbl(const char* text);
