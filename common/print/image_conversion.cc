// ImageConversion: an image file as a TIFF file, a quarter turn clockwise,
// 24-bit.
#include <new>
#include <string>

#include "common/print/hard_copy.h"
#include "platform/codepage/sjis.h"
#include "platform/image/rgb_image.h"

namespace {

// The names went through buffers of 255 wide characters without a
// terminator of their own: a longer name is refused.
constexpr size_t kNameChars = 255;

bool fits(const char* name) {
  if (!name || !*name) return false;
  std::string_view s(name);
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); i += platform::codepage::char_length(s, i)) ++chars;
  return chars < kNameChars;
}

}  // namespace

YORB_EXPORT int ImageConversion(HWND, const char* source, const char* target) {
  if (!fits(source) || !fits(target)) return 1;
  // The readers refuse sizes beyond their bound; memory can still run out
  // below it, which is a failed conversion too, never an exception.
  try {
    auto image = platform::image::read_image(source);
    if (!image) return 1;
    return platform::image::write_tiff(platform::image::rotate_clockwise(*image), target) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
