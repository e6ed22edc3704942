// Width conversion: widening single-byte characters to their full-width
// forms and narrowing them back, by the generated code page 932 pairs.
#include "common/util/text/width.h"

#include <array>
#include <cstring>

#include "common/util/text/cp932_tables.h"
#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_cells.h"
#include "common/util/text/width_ops.h"

namespace yorb::text {
namespace {

struct VoicedKana {
  const char* full;
  const char* half;
};

// The voiced and semi-voiced kana with a two-character half-width form; the
// first 25 (katakana) are the ones that half-width pairs join into.
constexpr VoicedKana VoicedKanaTable[50] = {
    {"ポ", "ﾎﾟ"}, {"ペ", "ﾍﾟ"}, {"プ", "ﾌﾟ"}, {"ピ", "ﾋﾟ"}, {"パ", "ﾊﾟ"}, {"ボ", "ﾎﾞ"}, {"ベ", "ﾍﾞ"}, {"ブ", "ﾌﾞ"},
    {"ビ", "ﾋﾞ"}, {"バ", "ﾊﾞ"}, {"ド", "ﾄﾞ"}, {"デ", "ﾃﾞ"}, {"ヅ", "ﾂﾞ"}, {"ヂ", "ﾁﾞ"}, {"ダ", "ﾀﾞ"}, {"ゾ", "ｿﾞ"},
    {"ゼ", "ｾﾞ"}, {"ズ", "ｽﾞ"}, {"ジ", "ｼﾞ"}, {"ザ", "ｻﾞ"}, {"ゴ", "ｺﾞ"}, {"ゲ", "ｹﾞ"}, {"グ", "ｸﾞ"}, {"ギ", "ｷﾞ"},
    {"ガ", "ｶﾞ"}, {"ぽ", "ﾎﾟ"}, {"ぺ", "ﾍﾟ"}, {"ぷ", "ﾌﾟ"}, {"ぴ", "ﾋﾟ"}, {"ぱ", "ﾊﾟ"}, {"ぼ", "ﾎﾞ"}, {"べ", "ﾍﾞ"},
    {"ぶ", "ﾌﾞ"}, {"び", "ﾋﾞ"}, {"ば", "ﾊﾞ"}, {"ど", "ﾄﾞ"}, {"で", "ﾃﾞ"}, {"づ", "ﾂﾞ"}, {"ぢ", "ﾁﾞ"}, {"だ", "ﾀﾞ"},
    {"ぞ", "ｿﾞ"}, {"ぜ", "ｾﾞ"}, {"ず", "ｽﾞ"}, {"じ", "ｼﾞ"}, {"ざ", "ｻﾞ"}, {"ご", "ｺﾞ"}, {"げ", "ｹﾞ"}, {"ぐ", "ｸﾞ"},
    {"ぎ", "ｷﾞ"}, {"が", "ｶﾞ"}};
constexpr int kJoinableVoicedKana = 25;

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

// Full-width voiced kana by their two bytes (first byte 0x82 or 0x83), so
// that a look-up is one index: texts are rebuilt character by character.
using VoicedIndex = std::array<std::array<const VoicedKana*, 256>, 2>;
const VoicedIndex& voiced_index() {
  static const VoicedIndex index = [] {
    VoicedIndex x{};
    for (const auto& v : VoicedKanaTable) {
      auto c1 = static_cast<unsigned char>(v.full[0]), c2 = static_cast<unsigned char>(v.full[1]);
      auto& slot = x[c1 - 0x82][c2];
      if (!slot) slot = &v;
    }
    return x;
  }();
  return index;
}

const VoicedKana* voiced_by_full(unsigned char c1, unsigned char c2) {
  if (c1 != 0x82 && c1 != 0x83) return nullptr;
  return voiced_index()[c1 - 0x82][c2];
}

const VoicedKana* voiced_by_half(unsigned char syllable, unsigned char mark) {
  if (mark != kVoicedMark && mark != kSemiVoicedMark) return nullptr;
  for (int i = 0; i < kJoinableVoicedKana; ++i) {
    const auto& v = VoicedKanaTable[i];
    if (static_cast<unsigned char>(v.half[0]) == syllable && static_cast<unsigned char>(v.half[1]) == mark) return &v;
  }
  return nullptr;
}

void append_code(std::string& out, uint16_t code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// One character of the stored form: double-byte characters and a lead byte
// that ends the text are copied, single bytes widened.
void append_widened_char(std::string& out, const SjisScanner& s) {
  if (s.is_double() || is_lead_byte(s.first())) {
    out += s.current();
  } else {
    append_code(out, cp932::kWideStored[s.first()]);
  }
}

void replace_first(std::string& text, std::string_view from, std::string_view to) {
  size_t at = find_chars(text, from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

short circled_number(const unsigned char* t) {
  if (t[0] == 0 || t[1] == 0) return 0;
  if (t[0] == 0x87 && t[1] >= 0x40 && t[1] <= 0x53) return static_cast<short>(t[1] - 0x3F);
  if (t[0] != 0xF0) return 0;
  if (t[1] >= 0x68 && t[1] <= 0x7B) return static_cast<short>(t[1] - 0x67);
  // 0x7F is no trail byte: the count skips it.
  if (t[1] >= 0x7C && t[1] <= 0x9D && t[1] != 0x7F) return static_cast<short>(21 + (t[1] - 0x7C) - (t[1] > 0x7F));
  return 0;
}

}  // namespace

unsigned char narrow_char(unsigned char c1, unsigned char c2) {
  int row = c1 - cp932::kNarrowFirstLead;
  return row >= 0 && row < cp932::kNarrowRows ? cp932::kNarrow[row][c2] : 0;
}

unsigned char narrow_first_byte(unsigned char c1, unsigned char c2) {
  if (!is_lead_byte(c1)) return c1;
  if (const VoicedKana* v = voiced_by_full(c1, c2)) return static_cast<unsigned char>(v->half[0]);
  unsigned char b = narrow_char(c1, c2);
  return b ? b : c1;
}

void append_widened(std::string& out, std::string_view text) {
  for (SjisScanner s(text); !s.done(); s.next()) append_widened_char(out, s);
}

std::string widen_mix(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  append_widened(out, text);
  return out;
}

std::string widen_mix_ex(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (SjisScanner s(text); !s.done(); s.next()) {
    if (s.width() == 1 && s.pos() + 1 < text.size()) {
      auto mark = static_cast<unsigned char>(text[s.pos() + 1]);
      if (const VoicedKana* v = voiced_by_half(s.first(), mark)) {
        out += v->full;
        s.next();  // the mark
        continue;
      }
    }
    append_widened_char(out, s);
  }
  replace_first(out, "（有）", "㈲");
  replace_first(out, "（株）", "㈱");
  return out;
}

std::string widen_kana(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (SjisScanner s(text); !s.done(); s.next()) {
    unsigned char c = s.first();
    if (s.width() != 1 || c < 0xA1 || c > 0xDF) {
      out += s.current();
      continue;
    }
    if (s.pos() + 1 < text.size()) {
      if (const VoicedKana* v = voiced_by_half(c, static_cast<unsigned char>(text[s.pos() + 1]))) {
        out += v->full;
        s.next();  // the mark
        continue;
      }
    }
    append_code(out, cp932::kWideStored[c]);
  }
  return out;
}

std::string narrow(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (SjisScanner s(text); !s.done(); s.next()) {
    if (!s.is_double()) {
      out += s.current();
    } else if (const VoicedKana* v = voiced_by_full(s.first(), s.second())) {
      out += v->half;
    } else if (unsigned char b = narrow_char(s.first(), s.second())) {
      out += static_cast<char>(b);
    } else {
      out += s.current();
    }
  }
  return out;
}

}  // namespace yorb::text

namespace yt = yorb::text;
namespace cp932 = yorb::text::cp932;

void SbcsDbcs(char* text) {
  if (!text) return;
  size_t len = std::strlen(text);
  // The first byte without a full-width form ends the result.
  size_t end = 0;
  while (end < len && (cp932::kWide[static_cast<unsigned char>(text[end])] >> 8) != 0) ++end;
  // From the last byte back, so that no byte is overwritten before it is read.
  for (size_t i = end; i-- > 0;) {
    uint16_t code = cp932::kWide[static_cast<unsigned char>(text[i])];
    text[2 * i] = static_cast<char>(code >> 8);
    text[2 * i + 1] = static_cast<char>(code & 0xFF);
  }
  text[2 * end] = '\0';
}

namespace {

// The text up to its first single byte without a full-width form, where
// widening ends (stored texts keep such bytes in cells: widen_mix).
std::string_view up_to_unwidenable(std::string_view text) {
  for (yt::SjisScanner s(text); !s.done(); s.next()) {
    if (!s.is_double() && yt::has_no_full_width(s.first())) return text.substr(0, s.pos());
  }
  return text;
}

}  // namespace

void SbcsDbcsMix(char* text) {
  if (text) yt::copy_out(yt::widen_mix(up_to_unwidenable(text)), text);
}

void SbcsDbcsMixEx(char* text) {
  if (text) yt::copy_out(yt::widen_mix_ex(up_to_unwidenable(text)), text);
}

void DbcsSbcs(char* text) {
  if (text) yt::copy_out(yt::narrow(text), text);
}

void SMKALAKA(char* text) {
  if (!text) return;
  // ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ (0xA7-0xAF) to ｱ ｲ ｳ ｴ ｵ ﾔ ﾕ ﾖ ﾂ.
  static constexpr unsigned char kLarge[9] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xD4, 0xD5, 0xD6, 0xC2};
  std::string_view view(text);
  for (yt::SjisScanner s(view); !s.done(); s.next()) {
    if (s.width() == 1 && s.first() >= 0xA7 && s.first() <= 0xAF)
      text[s.pos()] = static_cast<char>(kLarge[s.first() - 0xA7]);
  }
}

short Marumoji(const char* text) { return text ? yt::circled_number(reinterpret_cast<const unsigned char*>(text)) : 0; }
