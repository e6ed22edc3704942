// The typed-number reading of cell texts.
#include "platform/sheet/typed_number.h"

#include <cmath>
#include <cstdlib>

#include "platform/codepage/sjis.h"
#include "platform/proc/local_time.h"

namespace platform::sheet {
namespace {

// Full-width forms of the characters a typed number may hold.
char half_width(unsigned code) {
  // The digits run without gaps in Shift-JIS, so an offset is enough: 0x8251 is 0x824F + 2 and
  // gives '2'.
  if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + (code - 0x824F));
  switch (code) {
    case 0x8140: return ' ';
    case 0x8143: return ',';
    case 0x8144: return '.';
    case 0x817B: return '+';
    case 0x817C: return '-';
    case 0x8193: return '%';
    // The single byte 0x5C is the yen sign of Shift-JIS as well, so both widths reach the currency
    // test in read_typed_number as the same character.
    case 0x818F: return '\\';  // the yen sign
    case 0x8190: return '$';
    case 0x8169: return '(';
    case 0x816A: return ')';
    case 0x815E: return '/';
    case 0x8146: return ':';
    case 0x8264: return 'E';
    case 0x8285: return 'e';
    default: return 0;
  }
}

// m"月"d"日" in UTF-8.
constexpr const char* kMonthDay = "m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"";

bool digit(char c) { return c >= '0' && c <= '9'; }

// Digits at s[i...] as a number of at most `most` digits; -1 when none.
int digits_at(std::string_view s, size_t& i, size_t most) {
  // The start is kept to tell an empty run from a zero and to count digits, leading zeros
  // included. Callers ask for at most 4 digits, so n cannot overflow.
  size_t from = i;
  int n = 0;
  while (i < s.size() && digit(s[i]) && i - from < most) n = n * 10 + (s[i++] - '0');
  // A run longer than `most` is refused, not split: "123" read with most 2 gives -1 because a
  // digit still follows. On that failure i has already moved, so callers give up or read again
  // from another index.
  return i == from || (i < s.size() && digit(s[i])) ? -1 : n;
}

// Days from 1899-12-30 (the workbook's day 0) to the date.
long serial_day(int y, int m, int d) {
  // The year is counted from March, which puts the leap day last and lets one formula give the day
  // of the year. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080
  // - 719468 is 0, so the result is 25569.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 1970-01-01 is day 25569
}

bool valid_date(int y, int m, int d) {
  // February is allowed 29 days here; the return below cuts it to 28 outside leap years. The range
  // test on m comes before kDays[m - 1] in the condition and keeps the index inside the table.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Before March 1900 the application's day numbers count a 29 February
  // 1900 that never was; such dates stay text.
  if (y < 1900 || (y == 1900 && m < 3) || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

// "2026/12/17", "2026-12-17", "12/17" (this year by the local clock),
// "10:30", "10:30:15" and a date and a time with a blank between: a date
// serial with its fraction of a day.
std::optional<TypedNumber> date_or_time(std::string_view s) {
  TypedNumber n;
  size_t i = 0;
  bool date = false, time = false, year_given = false;
  // The first number is read through its own index, so i stays at 0 when the text turns out not to
  // start with a date and the time is then read from the beginning.
  size_t probe = 0;
  int first = digits_at(s, probe, 4);
  if (first >= 0 && probe == 4 && probe < s.size() && (s[probe] == '/' || s[probe] == '-')) {
    char sep = s[probe];
    i = probe + 1;
    int m = digits_at(s, i, 2);
    // Both separators must be the same character: "2026/12-17" is not a date.
    if (m < 0 || i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    int d = digits_at(s, i, 2);
    if (d < 0 || !valid_date(first, m, d)) return std::nullopt;
    n.value = static_cast<double>(serial_day(first, m, d));
    date = year_given = true;
  } else if (first >= 0 && probe <= 2 && probe < s.size() && s[probe] == '/') {
    i = probe + 1;
    int d = digits_at(s, i, 2);
    // A second slash after a month and day, as in "12/17/26", is no form read here.
    if (d < 0 || (i < s.size() && s[i] == '/')) return std::nullopt;
    const int year = proc::local_time().tm_year;
    if (!valid_date(year, first, d)) return std::nullopt;
    n.value = static_cast<double>(serial_day(year, first, d));
    date = true;
  }
  if (date && i < s.size() && s[i] == ' ') ++i;
  if (i < s.size()) {
    int h = digits_at(s, i, 2);
    // Plain numbers leave by this line: "12" has no colon after it and "123" has too many digits.
    // The caller then goes on to read them as numbers. Anything but a time after a date ends here
    // too.
    if (h < 0 || h > 23 || i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    int mi = digits_at(s, i, 2), sec = 0;
    if (mi < 0 || mi > 59) return std::nullopt;
    bool seconds = i < s.size() && s[i] == ':';
    if (seconds) {
      ++i;
      sec = digits_at(s, i, 2);
      if (sec < 0 || sec > 59) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // The time is added as a fraction of a day: 10:30 is 37800 seconds, and 37800 / 86400 is
    // 0.4375.
    n.value += (h * 3600 + mi * 60 + sec) / 86400.0;
    time = true;
    n.format = seconds ? "h:mm:ss" : "h:mm";
  }
  if (!date && !time) return std::nullopt;
  // A month and day alone show as 12月17日.
  if (date) n.format = time ? "yyyy/m/d h:mm" : year_given ? "yyyy/m/d" : kMonthDay;
  return n;
}

}  // namespace

// The text is first folded to half-width and trimmed, then tried as a date or time. After that the
// parentheses, sign, currency and percent are peeled off the ends, and what is left must be digits
// to its last character. An empty result means the text stays text.
std::optional<TypedNumber> read_typed_number(std::string_view sjis) {
  std::string t;
  for (size_t i = 0; i < sjis.size();) {
    size_t n = codepage::char_length(sjis, i);
    if (n == 2) {
      char c = half_width(static_cast<unsigned char>(sjis[i]) << 8 | static_cast<unsigned char>(sjis[i + 1]));
      // A two-byte character without a numeric counterpart settles it: the whole text is text.
      if (!c) return std::nullopt;
      t += c;
    } else {
      t += sjis[i];
    }
    i += n;
  }
  size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  std::string_view s = std::string_view(t).substr(b, e - b + 1);
  if (auto d = date_or_time(s)) return d;

  bool negative = false, parens = false, percent = false, grouped = false, exponent = false, decimals = false;
  char currency = 0;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    parens = true;
    s = s.substr(1, s.size() - 2);
  }
  // Used before and after the currency sign, so "-$5" and "$-5" both read as -5. Inside
  // parentheses a minus is refused, since they already make the amount negative.
  auto sign = [&] {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      if (parens && s[0] == '-') return false;
      negative = s[0] == '-';
      s.remove_prefix(1);
    }
    return true;
  };
  if (!sign()) return std::nullopt;
  if (!s.empty() && (s[0] == '\\' || s[0] == '$')) {
    currency = s[0];
    s.remove_prefix(1);
    if (!negative && !sign()) return std::nullopt;
  }
  if (!s.empty() && s.back() == '%') {
    percent = true;
    s.remove_suffix(1);
  }
  if (currency && percent) return std::nullopt;

  // Digits with commas between groups of three, a point, an exponent.
  std::string plain;
  // `group` counts the digits since the last comma, `digits` all of them before the exponent.
  size_t i = 0, group = 0, digits = 0;
  bool first_group = true;
  for (; i < s.size() && (digit(s[i]) || s[i] == ','); ++i) {
    if (s[i] == ',') {
      // The first group holds one to three digits and each later one exactly three: "1,234,567"
      // passes, "1234,567" fails at its comma, and "12,34" fails after the loop with a group of
      // two.
      if (group == 0 || (first_group ? group > 3 : group != 3)) return std::nullopt;
      grouped = true;
      first_group = false;
      group = 0;
      continue;
    }
    plain += s[i];
    ++group;
    ++digits;
  }
  if (grouped && group != 3) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    plain += '.';
    for (++i; i < s.size() && digit(s[i]); ++i, ++digits) {
      plain += s[i];
      decimals = true;
    }
  }
  // A point alone is no number, but "5." and ".5" are, as one digit on either side is enough.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    if (grouped || percent || currency) return std::nullopt;
    exponent = true;
    plain += 'E';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    size_t from = i;
    for (; i < s.size() && digit(s[i]); ++i) plain += s[i];
    if (i == from) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  TypedNumber n;
  n.value = std::strtod(plain.c_str(), nullptr);
  // Beyond a double's range the application keeps what was typed as text.
  if (!std::isfinite(n.value)) return std::nullopt;
  if (percent) n.value /= 100;
  if (negative || parens) n.value = -n.value;
  // Currency is tested before grouping, so "$1,234" takes the currency format. A number with none
  // of these marks, such as "12.5", leaves the format empty.
  if (percent) n.format = decimals ? "0.00%" : "0%";
  else if (currency == '\\') n.format = "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0";
  else if (currency == '$') n.format = "\"$\"#,##0_);\\(\"$\"#,##0\\)";
  else if (exponent) n.format = "0.00E+00";
  else if (grouped) n.format = decimals ? "#,##0.00" : "#,##0";
  return n;
}

}  // namespace platform::sheet
