// Shift-JIS to UTF-8 through iconv's code page 932.
#include "platform/codepage/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "platform/codepage/sjis.h"

namespace platform::codepage {

std::string to_utf8(std::string_view sjis) {
  static std::mutex mutex;
  static iconv_t cd = iconv_open("UTF-8", "CP932");
  std::lock_guard lock(mutex);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(sjis);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(sjis.data());
  size_t in_left = sjis.size();
  char buf[256];
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not map: U+FFFD, then go on.
      out += "\xEF\xBF\xBD";
      size_t skip = in_left >= 2 && is_lead_byte(static_cast<unsigned char>(*in)) ? 2 : 1;
      in += skip;
      in_left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string from_utf8(std::string_view utf8) {
  static std::mutex mutex;
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  std::lock_guard lock(mutex);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char buf[256];
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // Skip the whole UTF-8 sequence the code page lacks.
      out += '?';
      size_t skip = 1;
      while (skip < in_left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
      in += skip;
      in_left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace platform::codepage
