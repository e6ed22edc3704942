// ClipboardToBMP: the clipboard bitmap as a 24-bit BMP file and/or its
// information header and pixel rows in a caller's buffer.
#include <cstring>
#include <fstream>
#include <vector>

#include "common/print/hard_copy.h"
#include "common/print/window_picture.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/clipboard.h"
#include "platform/win/messages.h"

namespace g = platform::gdi;
namespace pw = platform::win;

namespace yorb32 {
namespace {

// Turns the clipboard bitmap into a 24-bit DIB in memory, then hands it out as a file, a buffer or
// both. clipboard_dib builds the 40-byte header and the rows through put16 and put32, which write
// the low byte first as the format requires. ClipboardToBMPBuffer puts the file header in front
// for the file only, and all_white decides its result.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The information header and the bottom-up rows, from the clipboard's
// bitmap; empty when it holds none.
std::vector<uint8_t> clipboard_dib(HWND wnd) {
  std::vector<uint8_t> dib;
  // An empty result is the failure signal; the clipboard is closed below only because it was
  // opened here.
  if (!pw::open_clipboard(wnd)) return dib;
  HBITMAP bmp = pw::get_clipboard_handle(pw::CF_BITMAP);
  SIZE s = bmp ? g::bitmap_size(bmp) : SIZE{0, 0};
  if (s.cx > 0 && s.cy > 0) {
    SelectedBitmap pic(bmp);
    int ppi = g::get_device_caps(pic.dc(), g::LOGPIXELSX);
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t stride = (static_cast<uint32_t>(s.cx) * 3 + 3) & ~3u;
    uint32_t image = stride * static_cast<uint32_t>(s.cy);
    // Dots per inch to dots per metre, cut to a whole number: 96 gives 3779.
    auto per_metre = static_cast<uint32_t>(ppi * 1000 / 25.399);
    put32(dib, 40);
    put32(dib, static_cast<uint32_t>(s.cx));
    put32(dib, static_cast<uint32_t>(s.cy));
    put16(dib, 1);
    put16(dib, 24);
    put32(dib, 0);
    put32(dib, image);
    put32(dib, per_metre);
    put32(dib, per_metre);
    put32(dib, 0);
    put32(dib, 0);
    // A positive height in the header means bottom-up rows, so the last line goes first. Each
    // pixel is stored blue, green, red.
    for (int y = s.cy - 1; y >= 0; --y) {
      size_t row = dib.size();
      for (int x = 0; x < s.cx; ++x) {
        COLORREF c = g::get_pixel(pic.dc(), x, y);
        dib.push_back((c >> 16) & 0xFF);
        dib.push_back((c >> 8) & 0xFF);
        dib.push_back(c & 0xFF);
      }
      dib.resize(row + stride, 0);
    }
  }
  pw::close_clipboard();
  return dib;
}

// Reads the width back from header bytes 4 to 7 so that the zero padding of each row is skipped;
// otherwise it would count as dark.
bool all_white(const std::vector<uint8_t>& dib) {
  uint32_t w = dib[4] | dib[5] << 8 | dib[6] << 16 | static_cast<uint32_t>(dib[7]) << 24;
  uint32_t stride = (w * 3 + 3) & ~3u;
  for (size_t i = 40; i < dib.size(); ++i)
    if ((i - 40) % stride < w * 3 && dib[i] != 255) return false;
  return true;
}

}  // namespace
}  // namespace yorb32

// Returns 1 only when the picture is entirely white; 0 covers every other outcome, a stored
// picture with some colour included. The buffer needs 40 bytes plus the padded rows.
YORB_EXPORT int ClipboardToBMPBuffer(HWND wnd, const char*, const char* file, void* buffer, uint32_t size) {
  using namespace yorb32;
  std::vector<uint8_t> dib = clipboard_dib(wnd);
  if (dib.empty()) return 0;
  // Checked before the file is opened, so a buffer that is too small leaves the file untouched.
  if (buffer && size < dib.size()) return 0;
  if (file && *file) {
    std::vector<uint8_t> head = {'B', 'M'};
    // The total counts the 14-byte file header: a 5 by 2 picture has 32 bytes of rows and a size
    // of 86.
    put32(head, static_cast<uint32_t>(dib.size() - 40 + 54));
    put16(head, 0);
    put16(head, 0);
    put32(head, 54);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    f.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
  }
  if (buffer) std::memcpy(buffer, dib.data(), dib.size());
  return all_white(dib) ? 1 : 0;
}

YORB_EXPORT int ClipboardToBMP(HWND wnd, const char* caption, const char* file, void* buffer) {
  // A buffer whose size nobody states is not written into.
  if (buffer) return 0;
  return ClipboardToBMPBuffer(wnd, caption, file, nullptr, 0);
}
