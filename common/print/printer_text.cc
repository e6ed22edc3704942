// The conversion tables of the control-code printers.
#include "common/print/printer_text.h"

#include <cstring>

#include "common/util/text/code_convert.h"
#include "common/util/text/width.h"

namespace yorb::print {
namespace {

// JIS X 0208:1983 exchanged these between level 1 and level 2; the last
// four join the row-84 kanji to the level-1 forms they took over.
constexpr uint16_t kSwapPairs[26][2] = {
    {0x88B1, 0xE9CB}, {0x89A7, 0xE9F2}, {0x8A61, 0xE579}, {0x8A68, 0x9D98}, {0x8A96, 0xE27D}, {0x8AC1, 0x9FF3},
    {0x8AD0, 0xE67C}, {0x8C7A, 0xE8F2}, {0x8D7B, 0xE1E6}, {0x8EC7, 0xE541}, {0x9078, 0xE8D5}, {0x9147, 0xE6CB},
    {0x92D9, 0x9AE2}, {0x9376, 0xE1E8}, {0x938E, 0x9E8D}, {0x9393, 0x9FB7}, {0x93F4, 0xE78E}, {0x9488, 0xE5A2},
    {0x954F, 0x9E77}, {0x9699, 0x98D4}, {0x96F7, 0xE54D}, {0x9855, 0xE2C4}, {0xEA9F, 0x8BC4}, {0xEAA0, 0x968A},
    {0xEAA1, 0x9779}, {0xEAA2, 0xE0F4},
};

bool in(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

}  // namespace

// The offset within the run is kept: 0x8745 lies 5 past 0x8740 and becomes 0xF06D; 0x8756 lies 2
// past 0x8754 and becomes 0xFA4C.
uint16_t nec_remap(uint16_t code) {
  if (in(code, 0x8740, 0x8753)) return static_cast<uint16_t>(0xF068 + (code - 0x8740));
  if (in(code, 0x8754, 0x875D)) return static_cast<uint16_t>(0xFA4A + (code - 0x8754));
  if (code == 0x878A) return 0xFA58;
  if (code == 0x878B) return 0xF058;
  return code;
}

// Works in both directions, so a second call undoes the first: 0x88B1 gives 0xE9CB, which gives
// 0x88B1 again. This holds as long as no code stands in two pairs.
uint16_t jis83_swap(uint16_t code) {
  for (const auto& p : kSwapPairs) {
    if (code == p[0]) return p[1];
    if (code == p[1]) return p[0];
  }
  return code;
}

// `code` is rewritten only in the last loop, on type 4; types other than 1 and 4 lack nothing
// here.
bool gaiji_check(int type, uint16_t& code) {
  if (type == 1)
    return in(code, 0x875F, 0x8775) || code == 0x8782 || code == 0x8798 || code == 0x81CA || code == 0x81E6;
  if (type != 4) return false;
  if (code == 0xFB96 || code == 0xFBFC || code == 0xFBF1) return true;
  if (in(code, 0x81B8, 0x81BF) || in(code, 0x81C8, 0x81CE) || in(code, 0x81DA, 0x81E8) || in(code, 0x81F0, 0x81F6) ||
      code == 0x81FC) {
    return true;
  }
  // Indexes 22 to 25 are the last four pairs, so the table's order matters. Only the first member
  // matches: 0xEA9F becomes 0x8BC4 and returns true, while 0x8BC4 passed in is left alone.
  for (int i = 22; i < 26; ++i) {
    if (code == kSwapPairs[i][0]) {
      code = kSwapPairs[i][1];
      return true;
    }
  }
  return false;
}

std::string jis_bytes(uint16_t code) {
  // SJIS_JIS converts in place; the third byte ends the string for it and is left out of the
  // result.
  char ch[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
  SJIS_JIS(ch);
  return std::string(ch, 2);
}

std::string full_width(unsigned char c) {
  // The zeroed tail leaves room for two bytes and a terminator, and strnlen cannot run past the
  // buffer.
  char buf[4] = {static_cast<char>(c), 0, 0, 0};
  SbcsDbcs(buf);
  return std::string(buf, strnlen(buf, sizeof buf));
}

}  // namespace yorb::print
