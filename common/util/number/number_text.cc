// Fixed-width number fields: the formatter and the reader.
#include "common/util/number/number_text.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/util/number/decimal.h"

namespace {

namespace num = yorb::number;

enum class Style { kPlain, kGrouped, kGroupedTrimmed, kZeroFilled };

struct Mode {
  Style style;
  bool blank_zero;
};

Mode mode_of(uint8_t mode) {
  if (mode == 0) mode = 1;
  if (mode > 8) mode = 5;
  static constexpr Style kStyles[] = {Style::kPlain, Style::kGrouped, Style::kGroupedTrimmed,
                                      Style::kZeroFilled};
  return {kStyles[(mode - 1) % 4], mode >= 5};
}

// A double has at most 309 integer digits; with separators, 412 characters.
constexpr int kMaxIntegerText = 420;

// The integer digits, with "," between groups of three when asked.
int integer_text(const num::Decimal& d, bool grouped, char* out) {
  const int digits = d.integer_digits();
  int n = 0;
  for (int i = 0; i < digits; ++i) {
    const int power = digits - 1 - i;
    out[n++] = d.digit_for_power(power);
    if (grouped && power > 0 && power % 3 == 0) out[n++] = ',';
  }
  return n;
}

void fill(char* out, char c, unsigned length) {
  std::memset(out, c, length);
  out[length] = '\0';
}

constexpr size_t kReadLimit = 16383;

locale_t c_locale() {
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The characters of `text` without its commas, up to the read limit.
class CommaFreeReader {
 public:
  explicit CommaFreeReader(const char* text) : m_text(text) { skip_commas(); }
  char peek() const { return m_used < kReadLimit ? m_text[m_used] : '\0'; }
  void next() {
    ++m_used;
    skip_commas();
  }

 private:
  void skip_commas() {
    while (m_used < kReadLimit && m_text[m_used] == ',') ++m_used;
  }
  const char* m_text;
  size_t m_used = 0;
};

}  // namespace

YORB_EXPORT void DblToStr(uint8_t mode_byte, double value, char* out, uint8_t width,
                          uint8_t decimals) {
  const Mode mode = mode_of(mode_byte);
  const unsigned field = width + (decimals ? 1u + decimals : 0u);
  if (!std::isfinite(value)) return fill(out, '*', field);

  num::Decimal d = num::decimal_of(value);
  num::round_half_away(d, decimals);
  if (d.is_zero() && mode.blank_zero) return fill(out, ' ', field);

  const bool grouped =
      (mode.style == Style::kGrouped || mode.style == Style::kGroupedTrimmed) && width != 0;
  char integer[kMaxIntegerText];
  int integer_length = integer_text(d, grouped, integer);
  const int sign = d.negative ? 1 : 0;
  // The "0" before the point of a value below 1 is the one digit a narrow
  // field may drop without showing another number; anything else that does
  // not fit would be shown wrongly.
  if (sign + integer_length > width && d.point <= 0) integer_length = 0;
  if (sign + integer_length > width) return fill(out, '*', field);

  const int pad = width - sign - integer_length;
  char* p = out;
  if (mode.style == Style::kZeroFilled) {
    if (sign) *p++ = '-';
    std::memset(p, '0', pad);
    p += pad;
  } else {
    std::memset(p, ' ', pad);
    p += pad;
    if (sign) *p++ = '-';
  }
  std::memcpy(p, integer, integer_length);
  p += integer_length;

  if (decimals) {
    char* point = p;
    *p++ = '.';
    for (int i = 1; i <= decimals; ++i) *p++ = d.digit_for_power(-i);
    if (mode.style == Style::kGroupedTrimmed) {
      char* last = p - 1;
      while (last > point && *last == '0') *last-- = ' ';
      if (last == point) *point = ' ';
    }
  }
  *p = '\0';
}

YORB_EXPORT double StrToDbl(const char* text) {
  CommaFreeReader in(text);
  while (is_space(in.peek())) in.next();
  // The number is copied without its commas and read in the C locale, so
  // that neither the process's locale nor hexadecimal, "inf" or "nan"
  // forms change what a text of the suite means.
  char number[kReadLimit + 1];
  size_t n = 0;
  if (in.peek() == '+' || in.peek() == '-') {
    number[n++] = in.peek();
    in.next();
  }
  size_t digits = 0;
  while (is_digit(in.peek())) {
    number[n++] = in.peek();
    in.next();
    ++digits;
  }
  if (in.peek() == '.') {
    number[n++] = '.';
    in.next();
    while (is_digit(in.peek())) {
      number[n++] = in.peek();
      in.next();
      ++digits;
    }
  }
  if (digits == 0) return 0.0;
  if (in.peek() == 'e' || in.peek() == 'E') {
    // The exponent counts only with at least one digit.
    const size_t mantissa_end = n;
    number[n++] = 'e';
    in.next();
    if (in.peek() == '+' || in.peek() == '-') {
      number[n++] = in.peek();
      in.next();
    }
    const size_t exponent_start = n;
    while (is_digit(in.peek())) {
      number[n++] = in.peek();
      in.next();
    }
    if (n == exponent_start) n = mantissa_end;
  }
  number[n] = '\0';
  return ::strtod_l(number, nullptr, c_locale());
}
