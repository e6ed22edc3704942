// The machine's user-defined characters (Shift-JIS F0 40 to F9 FC): each
// installed one is linked to a glyph of a real font, which every face
// draws in its place. Codes that are not linked draw as the font's
// missing glyph.
//
// The machine comes with the characters the suite's printing expects:
// F0 49 to F0 52 the OCR-B digits 0 to 9 and F0 53 the OCR-B minus (from
// Debian's fonts-ocr-b), F0 58 ㈲, and F0 68 to F0 7B ① to ⑳ (from the
// Mincho face).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform::gdi {

struct UserCharLink {
  std::string family;  // fontconfig family (UTF-8)
  std::string style;   // fontconfig style, "" for any
  std::string utf8;    // the character drawn
};

constexpr bool is_user_char(uint16_t code) { return code >= 0xF040 && code <= 0xF9FC; }

// Installs (or, with nullopt, removes) the glyph of a user-defined code.
void link_user_char(uint16_t code, std::optional<UserCharLink> link);
std::optional<UserCharLink> user_char_link(uint16_t code);

}  // namespace platform::gdi
