// Character-class checks: one walk, one table of accepted bytes per check.
#include "common/util/text/char_class.h"

#include <array>
#include <cstring>

#include "common/util/text/sjis_scan.h"

namespace yorb::text {
namespace {

using ByteSet = std::array<bool, 256>;

constexpr void add_range(ByteSet& set, int from, int to) {
  for (int b = from; b <= to; ++b) set[b] = true;
}

constexpr ByteSet kDigits = [] {
  ByteSet s{};
  add_range(s, '0', '9');
  return s;
}();
constexpr ByteSet kUpper = [] {
  ByteSet s{};
  add_range(s, 'A', 'Z');
  return s;
}();
constexpr ByteSet kLetters = [] {
  ByteSet s = kUpper;
  add_range(s, 'a', 'z');
  return s;
}();
constexpr ByteSet kDigitsUpper = [] {
  ByteSet s = kDigits;
  add_range(s, 'A', 'Z');
  return s;
}();
constexpr ByteSet kAnk = [] {
  ByteSet s = kDigitsUpper;
  add_range(s, 0xB1, 0xDF);  // ｱ to ﾝ, ﾞ, ﾟ
  add_range(s, 0xA7, 0xA8);  // ｧ ｨ (ｩ is refused)
  add_range(s, 0xAA, 0xAF);  // ｪ ｫ ｬ ｭ ｮ ｯ
  s['='] = true;
  return s;
}();
constexpr ByteSet kCha = [] {
  ByteSet s = kAnk;
  add_range(s, 'a', 'z');
  s['-'] = true;
  s['*'] = true;
  s[0xB0] = true;  // ｰ
  return s;
}();

bool is_bad(const char* text, const char* further, WORD n, const ByteSet& accepted, bool whole_double) {
  if (!text || text[0] == '\0' || n == 0) return true;
  std::string_view extra = view_of(further);
  for (size_t pos = 0; pos < n;) {
    auto c = static_cast<unsigned char>(text[pos]);
    if (c == 0) return true;  // shorter than n
    if (whole_double && is_lead_byte(c)) {
      // The pair is taken whole; a terminator inside the n bytes still
      // means the text is too short.
      if (pos + 1 < n && text[pos + 1] == '\0') return true;
      pos += 2;
      continue;
    }
    if (!accepted[c] && extra.find(static_cast<char>(c)) == std::string_view::npos) return true;
    ++pos;
  }
  return false;
}

}  // namespace
}  // namespace yorb::text

namespace yt = yorb::text;

BOOL NumCheck(const char* text, const char* further, WORD n) {
  return yt::is_bad(text, further, n, yt::kDigits, false);
}
BOOL AlpUpperCheck(const char* text, const char* further, WORD n) {
  return yt::is_bad(text, further, n, yt::kUpper, false);
}
BOOL AlpAllCheck(const char* text, const char* further, WORD n) {
  return yt::is_bad(text, further, n, yt::kLetters, false);
}
BOOL AnmCheck(const char* text, const char* further, WORD n) {
  return yt::is_bad(text, further, n, yt::kDigitsUpper, false);
}
BOOL AnkCheck(const char* text, const char* further, WORD n) { return yt::is_bad(text, further, n, yt::kAnk, false); }
BOOL ChaCheck(const char* text, const char* further, WORD n) { return yt::is_bad(text, further, n, yt::kCha, true); }
