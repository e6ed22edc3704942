// Shift-JIS (code page 932) byte classes, as the product's text walks need
// them.
#pragma once

namespace tables {

inline bool is_lead_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Second bytes of well-formed double-byte characters: 0x40-0x7E, 0x80-0xFC.
inline bool is_trail_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace tables
