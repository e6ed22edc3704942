// The codes under which stored texts keep their double-byte characters.
//
// The database keeps EUC_JP and is reached with client encoding SJIS: a
// scrambled pair reaches the server as it is and comes back through its
// SJIS -> EUC_JP -> SJIS conversion, which keeps every pair except those of
// rows 0xEB-0xEF (the NEC-selected rows come back as their IBM twins, the
// others as the server's substitute 0x81AC), 0xFA54 and 0xFA5B (back as
// 0x81CA and 0x81E6) and 0xFC4C-0xFCFC (back as 0x81AC). Unscrambling a
// changed pair gives another character, so a character whose scrambled
// code the server changes is written under its twin (the same character,
// another code) where the twin's scrambled code passes, and refused where
// none does. Rows stored before keep reading as they did.
//
// Header-only: YORB32's search patterns and the product's row rendering
// carry texts with the same table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_text_walk.h"

namespace yorb::text {

// Whether the server gives the pair (lead << 8 | trail) back unchanged.
constexpr bool server_keeps(uint16_t code) {
  const unsigned lead = code >> 8;
  if (lead >= 0xEB && lead <= 0xEF) return false;
  if (code == 0xFA54 || code == 0xFA5B) return false;
  return code < 0xFC4C;
}

namespace stored_codes_detail {

// The place of a pair in the trail-byte list counted over whole rows.
constexpr int trail_index(unsigned trail) { return trail < 0x7F ? trail - 0x40 : trail - 0x41; }
constexpr uint16_t code_at(unsigned first_lead, int index) {
  const int row = index / 188, cell = index % 188;
  return static_cast<uint16_t>(((first_lead + row) << 8) | (cell < 0x3F ? cell + 0x40 : cell + 0x41));
}
constexpr int index_from(unsigned first_lead, uint16_t code) {
  return static_cast<int>((code >> 8) - first_lead) * 188 + trail_index(code & 0xFF);
}

}  // namespace stored_codes_detail

// The other code of a character that code page 932 writes twice in the
// extension rows, or 0: the NEC-selected rows' IBM twin, the IBM rows'
// Roman numerals, signs and abbreviations in their JIS or NEC row 13 form.
constexpr uint16_t twin_code(uint16_t code) {
  namespace d = stored_codes_detail;
  if (code >= 0xED40 && code <= 0xEEEC && (code & 0xFF) >= 0x40 && (code & 0xFF) != 0x7F)
    return d::code_at(0xFA, d::index_from(0xED, code) + d::trail_index(0x5C));  // kanji, same order
  if (code >= 0xEEEF && code <= 0xEEF8) return static_cast<uint16_t>(0xFA40 + (code - 0xEEEF));  // ⅰ-ⅹ
  if (code == 0xEEF9 || code == 0xFA54) return 0x81CA;                                        // ￢
  if (code >= 0xEEFA && code <= 0xEEFC) return static_cast<uint16_t>(0xFA55 + (code - 0xEEFA));  // ￤ ＇ ＂
  if (code >= 0xFA4A && code <= 0xFA53) return static_cast<uint16_t>(0x8754 + (code - 0xFA4A));  // Ⅰ-Ⅹ
  if (code == 0xFA58) return 0x878A;                                                          // ㈱
  if (code == 0xFA59) return 0x8782;                                                          // №
  if (code == 0xFA5A) return 0x8784;                                                          // ℡
  if (code == 0xFA5B) return 0x81E6;                                                          // ∵
  return 0;
}

// The code a stored text keeps the double-byte character `code` under: the
// code itself where its scrambled form passes the server, else its twin
// where the twin's does, else 0 (no code carries the character).
constexpr uint16_t carried_code(uint16_t code) {
  auto scrambled = [](uint16_t c) {
    return static_cast<uint16_t>((c & 0xFF00) | kScramble[c & 0xFF]);
  };
  if (server_keeps(scrambled(code))) return code;
  const uint16_t twin = twin_code(code);
  return twin && server_keeps(scrambled(twin)) ? twin : 0;
}

// Rewrites every double-byte character of `text` (`len` bytes, walked from
// its start) to the code it is stored under. Returns the offset of the
// first character that no code carries (the text then stays as it was from
// there on), or `len` when every one is carried.
inline size_t carry_codes(char* text, size_t len) {
  for (size_t at = 0; at < len; ++at) {
    const auto c1 = static_cast<unsigned char>(text[at]);
    if (!is_lead_byte(c1) || at + 1 >= len) continue;
    const auto code = static_cast<uint16_t>(c1 << 8 | static_cast<unsigned char>(text[at + 1]));
    const uint16_t carried = carried_code(code);
    if (carried == 0) return at;
    text[at] = static_cast<char>(carried >> 8);
    text[at + 1] = static_cast<char>(carried & 0xFF);
    ++at;
  }
  return len;
}

}  // namespace yorb::text
