// Code page 932 as the platform sees it: the lead-byte test, stepping a
// text character by character, and the case folding that file names,
// profile sections and keys are compared with.
//
// Every scan of Shift-JIS for an ASCII delimiter goes through next_char so
// that a trail byte of 0x5C (ソ 0x835C, 表 0x955C) is never taken for "\".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::codepage {

// The platform's lead-byte test for code page 932 (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length in bytes of the character starting at s[pos]: 2 for a lead byte
// followed by another byte, else 1 (a lead byte at the end stands alone).
inline size_t char_length(std::string_view s, size_t pos) {
  return (is_lead_byte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size()) ? 2 : 1;
}

// The character at s[pos] as a code: one byte, or lead << 8 | trail.
inline uint16_t char_code(std::string_view s, size_t pos) {
  auto b = static_cast<unsigned char>(s[pos]);
  if (char_length(s, pos) == 2) return static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(s[pos + 1]));
  return b;
}

// Offset of the start of the character that ends at `pos` (the one before
// a caret), walking from the start so a trail byte is never taken for a
// lead byte; 0 when pos is 0.
inline size_t previous_char_start(std::string_view s, size_t pos) {
  size_t i = 0, last = 0;
  while (i < pos && i < s.size()) {
    last = i;
    i += char_length(s, i);
  }
  return last;
}

// Upper-case form of one character as the platform compares names: ASCII
// a-z, full-width Latin ａ-ｚ, Greek and Cyrillic small letters map to
// their capitals; every other character (kana, kanji, symbols) is itself.
uint16_t fold_char(uint16_t code);

// The whole text folded character by character (trail bytes untouched).
std::string fold_upper(std::string_view s);

// Case-insensitive equality in the sense of fold_char.
bool equal_ignore_case(std::string_view a, std::string_view b);

// Position of the first character equal to `c` (an ASCII byte) at or
// after `from`, stepping whole characters; npos when none.
size_t find_char(std::string_view s, char c, size_t from = 0);

}  // namespace platform::codepage
