// Rounding to decimal places, half away from zero on the value's decimal
// digits (2.675 to two places is 2.68, as written, whatever its binary form).
#pragma once
#include <cstdint>

#include "shared/export.h"

// `value` rounded to `decimals` places.
YORB_EXPORT double DblStrDbl(double value, uint32_t decimals);
// The same for a float, taken at the decimal digits of the float itself.
YORB_EXPORT double FltStrDbl(float value, uint32_t decimals);
// Whole units: the value is first rounded to three places (x), then the
// result is floor(|x| + offset) with the sign of x. Offset 0.5 rounds half
// away from zero, 0 cuts toward zero, just below 1 rounds away from zero.
YORB_EXPORT double Round(double value, double offset);
