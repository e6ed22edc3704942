// Decimal digits of binary numbers and their rounding.
#include "common/util/number/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace yorb::number {

namespace {

// Reads the scientific text of std::to_chars: [-]d[.ddd]e±xx.
Decimal parse_scientific(const char* text, const char* end) {
  Decimal d;
  const char* p = text;
  if (p < end && *p == '-') {
    d.negative = true;
    ++p;
  }
  int exponent = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') continue;
    d.digits[d.count++] = *p;
  }
  // from_chars accepts a minus sign but no plus, so the plus of "e+02" is stepped over.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  // The text has its point after the first digit, while `point` counts from before it: 2.675e+00
  // becomes digits 2675 with point 1.
  d.point = exponent + 1;
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d = Decimal{};
  return d;
}

template <typename T>
Decimal decimal_of_value(T value) {
  char text[64];
  const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return parse_scientific(text, res.ptr);
}

// Generic so that a float is rounded by its own shortest digits: 0.1f gives the single digit 1,
// where widened to double it would read 0.10000000149011612.
template <typename T>
double round_value(T value, uint32_t decimals) {
  if (!std::isfinite(value)) return value;
  Decimal d = decimal_of(value);
  round_half_away(d, decimals);
  return to_double(d);
}

}  // namespace

char Decimal::digit_for_power(int power) const {
  // For 123.45 `point` is 3, so power 0 finds index 2, the 3, and power -1 finds index 3, the 4.
  const int index = point - 1 - power;
  return index >= 0 && index < count ? digits[index] : '0';
}

Decimal decimal_of(double value) { return decimal_of_value(value); }

Decimal decimal_of(float value) { return decimal_of_value(value); }

void round_half_away(Decimal& d, uint32_t decimals) {
  // Digits to keep: those down to the last decimal place.
  const int64_t keep = static_cast<int64_t>(d.point) + decimals;
  if (keep >= d.count) return;
  // The first digit lies more than one place below the last one kept, so the value is under half a
  // unit: 0.004 to one decimal gives keep -1.
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = static_cast<int>(keep);
  if (up) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    // Also reached with keep 0: 0.05 to one decimal has no digits left, yet rounds up to 0.1.
    if (i < 0) {
      // 9.99 -> 10: one digit more before the point.
      d.digits[0] = '1';
      d.count = 1;
      d.point += 1;
    } else {
      d.digits[i] += 1;
      d.count = i + 1;
    }
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d = Decimal{};
}

double to_double(const Decimal& d) {
  if (d.is_zero()) return 0.0;
  char text[64];
  int n = 0;
  if (d.negative) text[n++] = '-';
  std::memcpy(text + n, d.digits, d.count);
  n += d.count;
  n += std::snprintf(text + n, sizeof text - n, "e%d", d.point - d.count);
  double value = 0.0;
  std::from_chars(text, text + n, value);
  return value;
}

double round_to_decimals(double value, uint32_t decimals) { return round_value(value, decimals); }

double round_to_decimals(float value, uint32_t decimals) { return round_value(value, decimals); }

}  // namespace yorb::number
