// Shift-JIS to and from JIS X 0208 codes and EUC-JP. The JIS X 0208 rows go
// by the standard arithmetic; half-width katakana, the user-defined area and
// the IBM rows take the forms of Microsoft's EUC-JP (the generated table).
#include "common/util/text/code_convert.h"

#include <algorithm>
#include <cstring>

#include "common/util/text/code_convert_ops.h"
#include "common/util/text/cp932_tables.h"
#include "common/util/text/sjis_scan.h"

namespace yorb::text {
namespace {

// Walks a text from the left, classes each character by its leading bytes and appends its other
// form to a new string; bytes that start no character pass through, so the walk does not stop on
// malformed input. sjis_to_euc and euc_to_sjis do this in the two directions and share the cell
// numbering of the user-defined area, so a change to one side needs the same change to the other.
// SJIS_JIS and JIS_SJIS instead rewrite byte pairs directly in the caller's buffer, by arithmetic
// alone.
constexpr unsigned char kSs2 = 0x8E;     // EUC-JP: a half-width katakana follows
constexpr unsigned char kSs3 = 0x8F;     // EUC-JP: a JIS X 0212 (or its user area) code follows
constexpr char kEucGeta[] = "\xA2\xAE";  // 〓, for a character without a form
constexpr char kSjisGeta[] = "\x81\xAC";
constexpr int kUserRowsInEuc2 = 10;  // user-defined rows 1-10 in EUC rows 85-94, the rest behind 0x8F
constexpr unsigned char kEucUserRow = 0xF5;

bool is_euc_byte(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

// Trail bytes run 0x40-0x7E and 0x80-0xFC; closing the gap at 0x7F gives 188 consecutive cells:
// 0x7E is 62, 0x80 is 63, 0xFC is 187. trail_at is the inverse.
int trail_index(unsigned char t) { return t < 0x7F ? t - 0x40 : t - 0x41; }
unsigned char trail_at(int index) { return static_cast<unsigned char>(index < 0x3F ? index + 0x40 : index + 0x41); }

void put2(std::string& out, unsigned char a, unsigned char b) {
  out += static_cast<char>(a);
  out += static_cast<char>(b);
}

// Shift-JIS rows 1-94 (leads 0x81-0x9F, 0xE0-0xEF) to EUC-JP, 8-bit arithmetic.
void jis0208_to_euc(std::string& out, unsigned char s1, unsigned char s2) {
  // One lead byte covers two rows of 94 cells: trails below 0x9F belong to the odd row, the others
  // to the even one. 0x83 0x41 gives 0xA5 0xA2, and 0x82 0xA0 gives 0xA4 0xA2. For leads from 0xE0
  // the sum passes 0xFF and the cast drops the carry: 2 * 0xE0 + 0x1F is 0x1DF, kept as 0xDF.
  if (s2 < 0x9F) {
    put2(out, static_cast<unsigned char>(s1 < 0xA0 ? 2 * s1 - 0x61 : 2 * s1 + 0x1F),
         static_cast<unsigned char>(s2 + 0x61 - (s2 > 0x7F ? 1 : 0)));
  } else {
    put2(out, static_cast<unsigned char>(s1 <= 0x9F ? 2 * s1 - 0x60 : 2 * (s1 + 0x10)),
         static_cast<unsigned char>(s2 + 2));
  }
}

void euc_to_jis0208(std::string& out, unsigned char e1, unsigned char e2) {
  unsigned char s2;
  if (e1 % 2 == 1) {
    s2 = static_cast<unsigned char>(e2 - 0x61);
    // 0x7F is no trail byte, so values from there on move up by one.
    if (s2 > 0x7E) ++s2;
  } else {
    s2 = static_cast<unsigned char>(e2 - 2);
  }
  put2(out, static_cast<unsigned char>((e1 + 1) / 2 + (e1 < 0xDF ? 0x30 : 0x70)), s2);
}

const cp932::CodePair32* find_ibm(uint16_t sjis) {
  const auto* end = cp932::kIbmToEuc + cp932::kIbmToEucCount;
  // The binary search needs the table sorted by `from`.
  const auto* it = std::lower_bound(cp932::kIbmToEuc, end, sjis, [](const auto& p, uint16_t v) { return p.from < v; });
  return it != end && it->from == sjis ? it : nullptr;
}

const cp932::CodePair* find_euc3(uint16_t euc) {
  const auto* end = cp932::kEuc3ToSjis + cp932::kEuc3ToSjisCount;
  const auto* it = std::lower_bound(cp932::kEuc3ToSjis, end, euc, [](const auto& p, uint16_t v) { return p.from < v; });
  return it != end && it->from == euc ? it : nullptr;
}

void sjis_double_to_euc(std::string& out, unsigned char s1, unsigned char s2) {
  if (s1 <= 0xEA) {  // rows 1-84
    jis0208_to_euc(out, s1, s2);
  } else if (s1 >= 0xF0 && s1 <= 0xF9) {  // the user-defined area, 1,880 cells
    // Cells are numbered through the whole area and cut again into EUC rows of 94: 0xF5 0x40 is
    // index 940, so row 10, cell 0xA1, which goes out as 0x8F 0xF5 0xA1.
    int index = (s1 - 0xF0) * 188 + trail_index(s2);
    int row = index / 94;
    auto cell = static_cast<unsigned char>(0xA1 + index % 94);
    if (row >= kUserRowsInEuc2) {
      out += static_cast<char>(kSs3);
      row -= kUserRowsInEuc2;
    }
    put2(out, static_cast<unsigned char>(kEucUserRow + row), cell);
  } else if (const auto* ibm = find_ibm(static_cast<uint16_t>(s1 << 8 | s2))) {
    // A three-byte form is stored as 0x8Fxxyy; its top byte goes out here and the casts below keep
    // the other two.
    if (ibm->to > 0xFFFF) out += static_cast<char>(ibm->to >> 16);
    put2(out, static_cast<unsigned char>(ibm->to >> 8), static_cast<unsigned char>(ibm->to));
  } else {
    out += kEucGeta;
  }
}

void euc_user_to_sjis(std::string& out, int row, unsigned char cell) {
  int index = row * 94 + (cell - 0xA1);
  put2(out, static_cast<unsigned char>(0xF0 + index / 188), trail_at(index % 188));
}

}  // namespace

std::string sjis_to_euc(std::string_view in) {
  std::string out;
  out.reserve(in.size() * 2);
  for (size_t i = 0; i < in.size();) {
    auto c = static_cast<unsigned char>(in[i]);
    if (is_half_width_kana(c)) {
      put2(out, kSs2, c);
      ++i;
    } else if (is_lead_byte(c) && i + 1 < in.size() && is_trail_byte(static_cast<unsigned char>(in[i + 1]))) {
      sjis_double_to_euc(out, c, static_cast<unsigned char>(in[i + 1]));
      i += 2;
    } else {
      out += static_cast<char>(c);  // ASCII, or a byte that starts no character
      ++i;
    }
  }
  return out;
}

std::string euc_to_sjis(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  // Past the end this gives 0, which is neither kana nor an EUC byte, so a character cut off at
  // the end is copied byte by byte.
  auto at = [&](size_t i) { return i < in.size() ? static_cast<unsigned char>(in[i]) : 0; };
  for (size_t i = 0; i < in.size();) {
    unsigned char c = at(i);
    if (c == kSs2 && is_half_width_kana(at(i + 1))) {
      out += static_cast<char>(at(i + 1));
      i += 2;
    } else if (c == kSs3 && is_euc_byte(at(i + 1)) && is_euc_byte(at(i + 2))) {
      unsigned char e1 = at(i + 1), e2 = at(i + 2);
      if (e1 >= kEucUserRow) {
        euc_user_to_sjis(out, kUserRowsInEuc2 + e1 - kEucUserRow, e2);
      } else if (const auto* p = find_euc3(static_cast<uint16_t>(e1 << 8 | e2))) {
        put2(out, static_cast<unsigned char>(p->to >> 8), static_cast<unsigned char>(p->to));
      } else {
        out += kSjisGeta;
      }
      i += 3;
    } else if (is_euc_byte(c) && is_euc_byte(at(i + 1))) {
      if (c >= kEucUserRow)
        euc_user_to_sjis(out, c - kEucUserRow, at(i + 1));
      else
        euc_to_jis0208(out, c, at(i + 1));
      i += 2;
    } else {
      out += static_cast<char>(c);  // ASCII, or a byte that starts no character
      ++i;
    }
  }
  return out;
}

}  // namespace yorb::text

namespace yt = yorb::text;

void SJIS_JIS(char* ch) {
  if (!ch) return;
  // Both bytes are read before any check, so `ch` needs two readable bytes.
  auto s1 = static_cast<unsigned char>(ch[0]), s2 = static_cast<unsigned char>(ch[1]);
  if (!yt::is_lead_byte(s1) || !yt::is_trail_byte(s2)) return;
  unsigned char j1 = static_cast<unsigned char>(s1 <= 0x9F ? 2 * s1 - 0xE1 : 2 * s1 - 0x161);
  unsigned char j2;
  if (s2 >= 0x9F) {
    ++j1;
    j2 = static_cast<unsigned char>(s2 - 0x7E);
  } else {
    j2 = static_cast<unsigned char>(s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F);
  }
  ch[0] = static_cast<char>(j1);
  ch[1] = static_cast<char>(j2);
}

void JIS_SJIS(char* text) {
  if (!text) return;
  size_t len = std::strlen(text);
  for (size_t pos = 0; pos + 1 < len; pos += 2) {
    auto j1 = static_cast<unsigned char>(text[pos]), j2 = static_cast<unsigned char>(text[pos + 1]);
    // A refused pair is still stepped over whole, so pairs stay counted from the start of the
    // text.
    if (j1 < 0x21 || j1 > 0x98 || j2 < 0x21 || j2 > 0x7E) continue;
    unsigned char s1 = static_cast<unsigned char>((j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0));
    // Cells from 0x60 on skip the trail 0x7F: in an odd row 0x5F gives 0x7E and 0x60 gives 0x80.
    unsigned char s2 = j1 % 2 == 1 ? static_cast<unsigned char>(j2 + 0x1F + (j2 >= 0x60 ? 1 : 0))
                                   : static_cast<unsigned char>(j2 + 0x7E);
    text[pos] = static_cast<char>(s1);
    text[pos + 1] = static_cast<char>(s2);
  }
}

void cnvEUC2SJIS(char* text) {
  if (text) yt::copy_out(yt::euc_to_sjis(text), text);
}

void cnvSJIS2EUC(char* text) {
  if (text) yt::copy_out(yt::sjis_to_euc(text), text);
}
