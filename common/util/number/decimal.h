// A number as the decimal text it was written with: the shortest digits
// that read back as the same double (or float), so 2.675 is 2.675 and not
// the binary 2.67499999.... Rounding works on these digits, half away from
// zero, which is the business rule for ties.
#pragma once
#include <cstdint>

namespace yorb::number {

struct Decimal {
  bool negative = false;
  // Significant digits, no leading or trailing zeros; none for zero.
  char digits[24] = {};
  int count = 0;
  // Position of the decimal point counted from the first digit: the value
  // is 0.d1d2... times ten to the power `point`.
  int point = 0;

  bool is_zero() const { return count == 0; }
  // The digit that multiplies ten to the power `power` ('0' beyond the
  // digits): power 0 is the units digit, -1 the first decimal.
  char digit_for_power(int power) const;
  // Number of digits before the point (at least 1: "0" for values below 1).
  int integer_digits() const { return point > 0 ? point : 1; }
};

// Finite values only.
Decimal decimal_of(double value);
Decimal decimal_of(float value);

// Rounds to `decimals` places, half away from zero. A value that rounds to
// zero loses its sign.
void round_half_away(Decimal& d, uint32_t decimals);

double to_double(const Decimal& d);

// The value rounded to `decimals` places as above; non-finite values are
// returned unchanged.
double round_to_decimals(double value, uint32_t decimals);
double round_to_decimals(float value, uint32_t decimals);

}  // namespace yorb::number
