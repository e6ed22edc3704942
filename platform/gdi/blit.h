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

// A bitmap read from a PNG file; 0 when it cannot be read.
HBITMAP load_png_bitmap(const std::string& path);
bool write_bitmap_png(HBITMAP bitmap, const std::string& path);
// The pixels of a window or memory DC as a PNG file.
bool write_dc_png(HDC hdc, const std::string& path);

}  // namespace platform::gdi
