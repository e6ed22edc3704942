// Code page 932 tables of the text kernel, generated once by
// scripts/gen_cp932_tables.py and checked in (cp932_tables.cc).
#pragma once
#include <cstddef>
#include <cstdint>

namespace yorb::text::cp932 {

// Single byte to full width, the run-time library's pair: the full-width
// code (high byte first), or the byte itself with a zero high byte where the
// byte has no full-width character.
extern const uint16_t kWide[256];

// As kWide, for the stored form: bytes without a full-width character
// (controls, DEL, 0x80, 0xA0, 0xFD-0xFF) take a cell of the unassigned row
// 0x85 instead, so that the stored text keeps them; 0 for NUL and lead bytes.
extern const uint16_t kWideStored[256];

// Double byte to single byte for the lead bytes 0x81-0x85: kNarrow[lead -
// 0x81][trail] is the single byte, or 0 where the character has none.
// Hiragana narrow to the half-width katakana of the same sound.
inline constexpr int kNarrowFirstLead = 0x81;
inline constexpr int kNarrowRows = 5;
extern const uint8_t kNarrow[kNarrowRows][256];

struct CodePair {
  uint16_t from;
  uint16_t to;
};
struct CodePair32 {
  uint16_t from;
  uint32_t to;
};

// Unicode (BMP) to Shift-JIS, sorted by Unicode: the platform's round-trip
// mapping plus the JIS spellings that arrive from other systems (yen sign,
// overline, wave dash, ...), one way.
extern const CodePair kFromUnicode[];
extern const size_t kFromUnicodeCount;

// The IBM rows (0xFA-0xFC) and their NEC-selected copy (0xED, 0xEE) in
// Microsoft's EUC-JP: two bytes, or three behind 0x8F (value 0x8Fxxyy).
extern const CodePair32 kIbmToEuc[];
extern const size_t kIbmToEucCount;
// Three-byte codes with a Shift-JIS form (the IBM rows and a few JIS X 0212
// spellings of JIS X 0208 signs): key = the two bytes after 0x8F.
extern const CodePair kEuc3ToSjis[];
extern const size_t kEuc3ToSjisCount;

}  // namespace yorb::text::cp932
