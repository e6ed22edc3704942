// Pictures of windows: the hard-copy dialog, a window (or rectangles of
// it) to the clipboard, the clipboard bitmap to a printer, BMP and TIFF
// files, and small picture helpers.
#pragma once
#include <cstdint>

#include "platform/gdi/types.h"
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// Paper size (1 大 A4, 2 小 A6) and orientation (1 横長, 2 縦長): 1 after
// "了解" with both written back, 64 after "キャンセル", 2 after Esc.
YORB_EXPORT int HardCopyInf(HWND owner, uint16_t* orientation, uint8_t* size);
// The window (no rectangles) or its rectangles stitched below each other,
// cleaned up by the colour lists, as the clipboard's bitmap. 1 or 0.
YORB_EXPORT BOOL SnapWindow(HWND wnd, const char* caption, const RECT* rects, int rect_count, int font_height,
                            int scale, int white_count, const COLORREF* white, int mark_count, const COLORREF* marks,
                            int black_count, const COLORREF* black);
// The clipboard bitmap in black on white on the printer DC, in four
// quadrants. 1 (also with no bitmap) or 0.
YORB_EXPORT BOOL PrintingWindow(HWND owner, const char* caption, HDC dc, const COLORREF* colors, uint8_t size);
// The clipboard bitmap as a 24-bit BMP file (`file` may be null). A
// `buffer` of no stated size is refused: 0 and nothing written; use
// ClipboardToBMPBuffer. 1 when every pixel byte is 255, else 0; 0 without
// writing when the clipboard holds no bitmap.
YORB_EXPORT int ClipboardToBMP(HWND wnd, const char* caption, const char* file, void* buffer);
// As ClipboardToBMP, with the information header and the pixel rows copied
// into `buffer` when its `size` holds them (otherwise 0, nothing written).
YORB_EXPORT int ClipboardToBMPBuffer(HWND wnd, const char* caption, const char* file, void* buffer, uint32_t size);
// The rectangle of the first run of `color` in the window's top-left area.
YORB_EXPORT RECT RectSearchByRGB(HWND wnd, RECT rect, COLORREF color);
YORB_EXPORT BOOL DPointToLPoint(HWND owner, const char* caption, DeviceContextObject* dc, int count, POINT* points);
YORB_EXPORT BOOL LPointToDPoint(HWND owner, const char* caption, DeviceContextObject* dc, int count, POINT* points);
// A memory metafile DC; its handle once closed. Failures end the program.
YORB_EXPORT HDC CreateMemoryMetaFile(HWND owner, const char* caption);
YORB_EXPORT HMETAFILE CloseMemoryMetaFile(HWND owner, const char* caption, HDC metafile_dc);
// The image file (BMP, PNG or TIFF) as a TIFF file, turned a quarter
// clockwise, 24-bit: 0 when written, 1 otherwise.
YORB_EXPORT int ImageConversion(HWND owner, const char* source, const char* target);

namespace yorb32 {
inline constexpr int kHardCopyTemplate = 131;
}  // namespace yorb32
