// The typed-number reading of cell texts.
#include "platform/sheet/typed_number.h"

#include <cstdlib>

#include "platform/codepage/sjis.h"

namespace platform::sheet {
namespace {

// Full-width forms of the characters a typed number may hold.
char half_width(unsigned code) {
  if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + (code - 0x824F));
  switch (code) {
    case 0x8140: return ' ';
    case 0x8143: return ',';
    case 0x8144: return '.';
    case 0x817B: return '+';
    case 0x817C: return '-';
    case 0x8193: return '%';
    case 0x818F: return '\\';  // the yen sign
    case 0x8190: return '$';
    case 0x8169: return '(';
    case 0x816A: return ')';
    case 0x8264: return 'E';
    case 0x8285: return 'e';
    default: return 0;
  }
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TypedNumber> read_typed_number(std::string_view sjis) {
  std::string t;
  for (size_t i = 0; i < sjis.size();) {
    size_t n = codepage::char_length(sjis, i);
    if (n == 2) {
      char c = half_width(static_cast<unsigned char>(sjis[i]) << 8 | static_cast<unsigned char>(sjis[i + 1]));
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

  bool negative = false, parens = false, percent = false, grouped = false, exponent = false, decimals = false;
  char currency = 0;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    parens = true;
    s = s.substr(1, s.size() - 2);
  }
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
  size_t i = 0, group = 0, digits = 0;
  bool first_group = true;
  for (; i < s.size() && (digit(s[i]) || s[i] == ','); ++i) {
    if (s[i] == ',') {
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
  if (percent) n.value /= 100;
  if (negative || parens) n.value = -n.value;
  if (percent) n.format = decimals ? "0.00%" : "0%";
  else if (currency == '\\') n.format = "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0";
  else if (currency == '$') n.format = "\"$\"#,##0_);\\(\"$\"#,##0\\)";
  else if (exponent) n.format = "0.00E+00";
  else if (grouped) n.format = decimals ? "#,##0.00" : "#,##0";
  return n;
}

}  // namespace platform::sheet
