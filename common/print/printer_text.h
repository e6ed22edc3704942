// Character conversions for the control-code printers: the NEC special
// characters remapped to codes the printers know, the JIS X 0208:1983
// exchanged kanji pairs, the characters a printer lacks (sent as bit
// images), and single characters as JIS codes and full-width forms.
// Codes are lead << 8 | trail.
#pragma once
#include <cstdint>
#include <string>

namespace yorb::print {

// 87 40-87 53 → F0 68-F0 7B, 87 54-87 5D → FA 4A-FA 53, 87 8A → FA 58,
// 87 8B → F0 58; any other code unchanged.
uint16_t nec_remap(uint16_t code);

// The partner of a member of the 26 exchanged pairs; any other code
// unchanged.
uint16_t jis83_swap(uint16_t code);

// True when printer type `type` lacks the character, which then goes as
// a bit image. On type 4 the four row-84 kanji are first replaced by the
// level-1 kanji whose form they took (so the image shows that one).
bool gaiji_check(int type, uint16_t& code);

// The JIS row and cell of a double-byte character, as two bytes.
std::string jis_bytes(uint16_t code);
// The full-width Shift-JIS form of a single-byte character ("" when it
// has none).
std::string full_width(unsigned char c);

inline bool is_user_defined(uint16_t code) { return code >= 0xF000 && code <= 0xF9FF; }

}  // namespace yorb::print
