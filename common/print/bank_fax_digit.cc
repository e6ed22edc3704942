// Digit pictures from the library's own bitmap resources.
#include "common/print/bank_fax_digit.h"

#include <cstring>

#include "common/print/resources/module_resources.h"
#include "common/util/file/file_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace gdi = platform::gdi;
namespace res = yorb::res;
using yorb::print::kDigitBitmapBlank;
using yorb::print::kDigitBitmapZero;

namespace {

// Prints a text as a row of stretched bitmaps, one per byte. bank_fax_digit turns each character
// into a resource id, digit_bitmap fetches that picture's header, and draw stretches it onto the
// DCs that PrintMode selects. A resource that cannot be had is reported through resource_fault,
// with a text that tells which of the three steps failed.
void resource_fault(const char* text) {
  platform::win::message_box(platform::win::get_active_window(), text, "TEST", platform::win::MB_OK);
}

// The picture's header; null (after its message) when it cannot be had.
const gdi::BitmapInfoHeader* digit_bitmap(int id) {
  res::ResourceHandle found = res::find_resource(id, res::kBitmap);
  if (!found) {
    resource_fault("ERR1");
    return nullptr;
  }
  res::ResourceHandle loaded = res::load_resource(found);
  if (!loaded) {
    resource_fault("ERR2");
    return nullptr;
  }
  const void* locked = res::lock_resource(loaded);
  if (!locked) {
    resource_fault("ERR3");
    return nullptr;
  }
  return static_cast<const gdi::BitmapInfoHeader*>(locked);
}

void draw(HDC dc, int x, int y, double scale, const gdi::BitmapInfoHeader* info) {
  // The pixels start after the header and its colour table. At up to 8 bits a pixel a biClrUsed of
  // 0 means a full table: a 1-bit picture has 2 entries, so its pixels begin 8 bytes after the
  // header.
  size_t colours = info->biBitCount <= 8 ? (info->biClrUsed ? info->biClrUsed : 1u << info->biBitCount) : 0;
  const auto* bits = reinterpret_cast<const unsigned char*>(info) + info->biSize + 4 * colours;
  int w = info->biWidth, h = info->biHeight;
  // The negative height makes the picture extend downward from y on a y-up page.
  gdi::stretch_dib_bits(dc, x, y, static_cast<int>(scale * w), static_cast<int>(-scale * h), 0, 0, w, h, bits, info,
                        gdi::DIB_RGB_COLORS, gdi::SRCCOPY);
}

void bank_fax_digit(PrintContext* pc, int x, int y, const char* digits, double scale, int y_offset, int pitch) {
  if (!pc || !digits) return;
  // Every character that is not a digit prints as the blank: a copy of
  // the digit before it would print a number that was not given.
  const size_t n = std::strlen(digits);
  for (size_t i = 0; i < n; ++i) {
    char c = digits[i];
    int id = c >= '0' && c <= '9' ? kDigitBitmapZero + (c - '0') : kDigitBitmapBlank;
    const gdi::BitmapInfoHeader* info = digit_bitmap(id);
    // One missing picture ends the whole text, so its message shows once; characters already drawn
    // stay.
    if (!info) return;
    // The place depends on the index alone, so blanks keep their width: with x = 100 and pitch =
    // 30, the third character lands at 160.
    int dx = x + static_cast<int>(i) * pitch, dy = y - y_offset;
    if (pc->PrintMode == 4) draw(pc->cDC2.hDC, dx, dy, scale, info);
    if (pc->PrintMode == 3 || pc->PrintMode == 4) draw(pc->cDC1.hDC, dx, dy, scale, info);
  }
}

}  // namespace

YORB_EXPORT void BankFaxDigit(PrintContext* context, int x, int y, const char* digits, double scale, int y_offset,
                              int pitch) {
  yorb::file::guarded(0, [&] {
    bank_fax_digit(context, x, y, digits, scale, y_offset, pitch);
    return 0;
  });
}
