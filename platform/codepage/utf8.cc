// Conversions through iconv; pure ASCII passes through untouched.
#include "platform/codepage/utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/codepage/sjis.h"

namespace platform::codepage {
namespace {

bool is_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One converter per direction; iconv handles are not thread-safe.
struct Converter {
  // A failed iconv_open leaves (iconv_t)-1 in cd, which convert tests before each use.
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  std::mutex mutex;
  iconv_t cd;
};

template <class SkipLength>
std::string convert(Converter& conv, std::string_view in_text, std::string_view replacement, SkipLength skip_length) {
  // Held for the whole conversion, because the handle's shift state is shared by every caller in
  // this direction.
  std::lock_guard lock(conv.mutex);
  std::string out;
  // Without a converter the text is returned as it came, unconverted.
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in_text);
  // Puts the handle back in its initial state, since an earlier text may have ended in the middle
  // of a sequence.
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(in_text.data());
  size_t in_left = in_text.size();
  char buf[512];
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(conv.cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    // E2BIG only means that the 512-byte buffer is full: its content is already appended, and the
    // next round goes on from the advanced `in`.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += replacement;
      // The skip is clipped to what is left: a three-byte UTF-8 lead with two bytes remaining
      // skips two, so in_left cannot wrap below zero.
      size_t skip = std::min(in_left, skip_length(in, in_left));
      in += skip;
      in_left -= skip;
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string to_utf8(std::string_view sjis) {
  if (is_ascii(sjis)) return std::string(sjis);
  static Converter conv("UTF-8", "CP932");
  return convert(conv, sjis, "\xEF\xBF\xBD", [](const char* p, size_t left) -> size_t {
    // Skipping both bytes of a double-byte character gives one U+FFFD for it and keeps its trail
    // byte from being read as a character of its own.
    return left >= 2 && is_lead_byte(static_cast<unsigned char>(*p)) ? 2 : 1;
  });
}

std::string from_utf8(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  static Converter conv("CP932", "UTF-8");
  return convert(conv, utf8, "?", [](const char* p, size_t) -> size_t {
    auto c = static_cast<unsigned char>(*p);
    // The length is read from the lead byte: 0xE3 skips 3, while a stray continuation byte such as
    // 0x85 skips 1.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return n;
  });
}

}  // namespace platform::codepage
