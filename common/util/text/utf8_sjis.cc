// UTF-8 text from outside to Shift-JIS, by code page 932's mapping (the
// generated Unicode table), never through the machine's locale.
#include <algorithm>
#include <cstring>

#include "common/util/text/code_convert.h"
#include "common/util/text/code_convert_ops.h"
#include "common/util/text/cp932_tables.h"

namespace yorb::text {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char kDefaultChar = '?';

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point at `pos` and moves past it; a malformed sequence
// gives kInvalid and moves past its longest well-formed beginning.
char32_t next_code_point(std::string_view s, size_t& pos) {
  auto c = static_cast<unsigned char>(s[pos++]);
  if (c < 0x80) return c;
  int more;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2, cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3, cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return kInvalid;
  }
  for (int i = 0; i < more; ++i) {
    if (pos >= s.size()) return kInvalid;
    auto b = static_cast<unsigned char>(s[pos]);
    if (i == 0 ? (b < lo || b > hi) : !is_continuation(b)) return kInvalid;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

int sjis_of(char32_t cp) {
  if (cp > 0xFFFF) return -1;
  const auto* end = cp932::kFromUnicode + cp932::kFromUnicodeCount;
  auto key = static_cast<uint16_t>(cp);
  const auto* it =
      std::lower_bound(cp932::kFromUnicode, end, key, [](const auto& p, uint16_t v) { return p.from < v; });
  return it != end && it->from == key ? it->to : -1;
}

}  // namespace

std::string utf8_to_sjis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = next_code_point(utf8, pos);
    int code = cp < 0x80 ? static_cast<int>(cp) : cp == kInvalid ? -1 : sjis_of(cp);
    if (code < 0) {
      out += kDefaultChar;
    } else if (code > 0xFF) {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += static_cast<char>(code);
    }
  }
  return out;
}

}  // namespace yorb::text

int ConvUtf8toSJis(const char* utf8, char* out, DWORD* length) {
  if (length) *length = 0;
  std::string sjis = yorb::text::utf8_to_sjis(utf8 ? std::string_view(utf8) : std::string_view());
  if (!out) {
    if (length) *length = static_cast<DWORD>(sjis.size() + 1);
    return 1;
  }
  std::memcpy(out, sjis.c_str(), sjis.size() + 1);
  if (length) *length = static_cast<DWORD>(sjis.size());
  return 1;
}
