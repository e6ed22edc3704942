// Which Shift-JIS characters belong to JIS X 0208, the set that
// ISO-2022-JP and a strict Shift_JIS reader know. Code page 932 adds the
// NEC special characters (row 13: ①, Ⅰ, ㍻), the NEC-selected and IBM
// extensions (髙, 﨑, ⅰ) and the user-defined area, which they do not.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::codepage {

// A double-byte code (lead << 8 | trail) that JIS X 0208 defines.
bool in_jis_x0208(uint16_t code);

// True when every double-byte character of the text is in JIS X 0208
// (single bytes, half-width kana included, always are).
bool within_jis_x0208(std::string_view sjis);

// The text in ISO-2022-JP: ASCII as it is, runs of JIS X 0208 characters
// between ESC $ B and ESC ( B. Nothing when a byte or character has no
// place there (half-width kana, the extensions, a cut character).
std::optional<std::string> to_iso2022jp(std::string_view sjis);

}  // namespace platform::codepage
