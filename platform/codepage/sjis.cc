// Case folding of code page 932 characters.
#include "platform/codepage/sjis.h"

namespace platform::codepage {

uint16_t fold_char(uint16_t c) {
  // Codes come from char_code, so one-byte and two-byte characters share one number space and a
  // single range test picks the mapping.
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 0x20);
  // The full-width rows lie 0x21 apart: 0x8281 becomes 0x8260.
  if (c >= 0x8281 && c <= 0x829A) return static_cast<uint16_t>(c - 0x21);  // ａ-ｚ -> Ａ-Ｚ
  if (c >= 0x83BF && c <= 0x83D6) return static_cast<uint16_t>(c - 0x20);  // α-ω -> Α-Ω
  // Cyrillic: small letters 0x8470-0x847E, 0x8480-0x8491 (0x847F unused),
  // capitals 0x8440-0x8460.
  if (c >= 0x8470 && c <= 0x847E) return static_cast<uint16_t>(c - 0x30);
  // The gap at 0x847F makes this distance one larger: 0x847E gives 0x844E above, and 0x8480 gives
  // 0x844F here, the next capital.
  if (c >= 0x8480 && c <= 0x8491) return static_cast<uint16_t>(c - 0x31);
  return c;
}

std::string fold_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = char_length(s, i);
    uint16_t f = fold_char(char_code(s, i));
    // No mapping changes a character's byte count, so the length measured in the source also fits
    // the folded code.
    if (n == 2) {
      out.push_back(static_cast<char>(f >> 8));
      out.push_back(static_cast<char>(f & 0xFF));
    } else {
      out.push_back(static_cast<char>(f));
    }
    i += n;
  }
  return out;
}

bool equal_ignore_case(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (fold_char(char_code(a, i)) != fold_char(char_code(b, j))) return false;
    // Equal folded codes have equal lengths, so both offsets advance together.
    i += char_length(a, i);
    j += char_length(b, j);
  }
  return i == a.size() && j == b.size();
}

size_t find_char(std::string_view s, char c, size_t from) {
  for (size_t i = from; i < s.size(); i += char_length(s, i)) {
    // Only a character's first byte is compared, so `from` must itself be the start of a
    // character.
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace platform::codepage
