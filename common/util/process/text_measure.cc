// TextH and TextW on the drawing layer.
#include "common/util/process/text_measure.h"

#include <cstring>
#include <string>

#include "platform/gdi/text.h"

namespace {

// Measures a string on the device context behind a pointer; a null pointer leaves the size zero,
// so TextH and TextW return 0.
SIZE extent(HDC* dc, const std::string& text) {
  SIZE size{};
  if (dc) platform::gdi::get_text_extent_point(*dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

YORB_EXPORT SHORT TextH(HDC* dc, const char* text) {
  return static_cast<SHORT>(extent(dc, text ? text : "").cy);
}

YORB_EXPORT SHORT TextW(HDC* dc, const char* text) {
  // Only the byte count matters: a two-byte character is measured as two blanks.
  return static_cast<SHORT>(extent(dc, std::string(text ? std::strlen(text) : 0, ' ')).cx);
}
