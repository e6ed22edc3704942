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

}  // namespace platform::codepage
