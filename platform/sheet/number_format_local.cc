// Local number format words and their file forms.
#include "platform/sheet/number_format_local.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/codepage/utf8.h"

namespace platform::sheet {
namespace {

// Local words in brackets and their file forms (written in Shift-JIS
// like all literals here, compared in UTF-8).
constexpr const char* kColours[][2] = {{"黒", "Black"}, {"青", "Blue"},    {"水", "Cyan"},   {"緑", "Green"},
                                       {"紫", "Magenta"}, {"赤", "Red"}, {"白", "White"}, {"黄", "Yellow"}};
constexpr size_t kColourCount = sizeof kColours / sizeof kColours[0];

const std::pair<std::string, std::string>& colour(size_t i) {
  static const auto table = [] {
    std::vector<std::pair<std::string, std::string>> t;
    for (const auto& k : kColours) t.emplace_back(codepage::to_utf8(k[0]), k[1]);
    return t;
  }();
  return table[i];
}

size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// "[赤]" -> "[Red]", "[色12]" -> "[Color12]"; others as given.
std::string bracket(std::string_view inside) {
  for (size_t k = 0; k < kColourCount; ++k)
    if (inside == colour(k).first) return "[" + colour(k).second + "]";
  static const std::string kColourWord = codepage::to_utf8("色");
  if (inside.substr(0, kColourWord.size()) == kColourWord && inside.size() > kColourWord.size())
    return "[Color" + std::string(inside.substr(kColourWord.size())) + "]";
  return "[" + std::string(inside) + "]";
}

// What may follow the currency sign: the amount's digits or the fill of an
// accounting format. A minus follows it only in a currency format.
bool starts_amount(char c, bool currency_format) {
  return c == '#' || c == '?' || c == '.' || c == '*' || (c >= '0' && c <= '9') || (c == '-' && currency_format);
}

constexpr const char* kYen = "\"\xC2\xA5\"";  // "¥" in UTF-8

}  // namespace

std::string format_code_of_local(std::string_view code) {
  static const std::string kLocalGeneral = codepage::to_utf8("G/標準");
  std::string out;
  // Section by section: a 0x5C in front of an amount is the yen sign
  // (once a section); "\-" is one after an earlier section's yen and an
  // escaped minus otherwise.
  bool japanese_codes = false, locale_given = false, yen_written = false, currency = false;
  for (size_t i = 0; i < code.size();) {
    char c = code[i];
    if (c == ';') yen_written = false;
    if (code.compare(i, kLocalGeneral.size(), kLocalGeneral) == 0) {
      out += "General";
      i += kLocalGeneral.size();
    } else if (code.compare(i, 7, "General") == 0) {
      out += "General";
      i += 7;
    } else if (c == '"') {
      size_t end = code.find('"', i + 1);
      end = end == std::string_view::npos ? code.size() : end + 1;
      out.append(code.substr(i, end - i));
      i = end;
    } else if (c == '[') {
      size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) end = code.size();
      std::string_view inside = code.substr(i + 1, end - i - 1);
      locale_given = locale_given || inside.substr(0, 2) == "$-";
      out += bracket(inside);
      i = std::min(end + 1, code.size());
    } else if (c == '\\' && !yen_written && i + 1 < code.size() && starts_amount(code[i + 1], currency)) {
      // The file writes it quoted, as the application's own yen formats
      // do ("¥"#,##0;"¥"\-#,##0).
      out += kYen;
      if (code[i + 1] == '-') out += '\\';
      yen_written = currency = true;
      ++i;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after it is taken as it is.
      size_t n = i + 1 < code.size() ? utf8_length(static_cast<unsigned char>(code[i + 1])) : 0;
      out.append(code.substr(i, 1 + n));
      i += 1 + n;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // Japanese text is literal; the file wants it quoted.
      size_t end = i;
      while (end < code.size() && static_cast<unsigned char>(code[end]) >= 0x80) end += utf8_length(static_cast<unsigned char>(code[end]));
      out += '"';
      out.append(code.substr(i, end - i));
      out += '"';
      i = end;
    } else {
      // Era (g, e) and weekday (aaa) codes are Japanese ones; an "e" with
      // a sign after it is an exponent.
      bool exponent = c == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-');
      if (c == 'g' || (c == 'e' && !exponent) || code.compare(i, 3, "aaa") == 0) japanese_codes = true;
      out += c;
      ++i;
    }
  }
  if (japanese_codes && !locale_given) out = "[$-411]" + out;
  return out;
}

}  // namespace platform::sheet
