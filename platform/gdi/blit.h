// Copies between DCs and bitmap files. Sources are DCs with pixels
// (window and memory DCs); destinations are any DC (a metafile keeps a
// copy of the pixels it was given). Raster operations: SRCCOPY and
// NOTSRCCOPY exactly; SRCAND, SRCPAINT and SRCINVERT exactly for black and
// white pixels (they blend by multiply, screen and difference, which also
// works on printer pages); BLACKNESS, WHITENESS, PATCOPY, DSTINVERT need
// no source. Stretching picks the nearest source pixel.
#pragma once
#include <string>

#include "platform/gdi/types.h"

namespace platform::gdi {

BOOL bit_blt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL stretch_blt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                 int src_height, DWORD rop);

// The header of a device-independent bitmap (40 bytes); for 8 bits per
// pixel a colour table of 4-byte entries (blue, green, red, 0) follows it,
// biClrUsed entries or 256 when that is 0, and then the pixel rows, each
// padded to 4 bytes, bottom row first (top row first when biHeight < 0).
struct BitmapInfoHeader {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
enum : UINT { DIB_RGB_COLORS = 0 };

// Draws the part (src_x, src_y, src_width, src_height) of a DIB, counted
// from its bottom-left corner as the format does, into the destination
// rectangle, stretched as stretch_blt does (a destination whose extent
// has the other sign on the device mirrors). Uncompressed 8-, 24- and
// 32-bit DIBs with their own colours (DIB_RGB_COLORS). Returns the rows
// of the bitmap, 0 on failure.
int stretch_dib_bits(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                     int src_height, const void* bits, const BitmapInfoHeader* info, UINT usage, DWORD rop);

// A bitmap read from a PNG file; 0 when it cannot be read.
HBITMAP load_png_bitmap(const std::string& path);
bool write_bitmap_png(HBITMAP bitmap, const std::string& path);
// The pixels of a window or memory DC as a PNG file.
bool write_dc_png(HDC hdc, const std::string& path);

}  // namespace platform::gdi
