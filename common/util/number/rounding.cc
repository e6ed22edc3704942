// Decimal rounding exports.
#include "common/util/number/rounding.h"

#include <cmath>

#include "common/util/number/decimal.h"

// All three exports leave the decimal rounding to round_to_decimals; only Round then does
// arithmetic of its own on the result.
YORB_EXPORT double DblStrDbl(double value, uint32_t decimals) {
  return yorb::number::round_to_decimals(value, decimals);
}

YORB_EXPORT double FltStrDbl(float value, uint32_t decimals) {
  return yorb::number::round_to_decimals(value, decimals);
}

YORB_EXPORT double Round(double value, double offset) {
  const double x = yorb::number::round_to_decimals(value, 3);
  if (!std::isfinite(x)) return x;
  // With offset 0.5, -2.5 gives floor(3.0) = 3 and returns -3.
  const double whole = std::floor(std::fabs(x) + offset);
  return x < 0 ? -whole : whole;
}
