// Lines, shapes, fills and pixels, in logical units. As on the platform a
// line leaves out its end point and a filled rectangle its right and
// bottom edges; shapes are outlined with the selected pen and filled with
// the selected brush. Lines and shapes are not antialiased.
#pragma once
#include "platform/gdi/types.h"

namespace platform::gdi {

BOOL move_to(HDC hdc, int x, int y, POINT* previous = nullptr);
BOOL line_to(HDC hdc, int x, int y);
BOOL polyline(HDC hdc, const POINT* points, int count);
BOOL polygon(HDC hdc, const POINT* points, int count);
BOOL rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL round_rect(HDC hdc, int left, int top, int right, int bottom, int ellipse_width, int ellipse_height);
BOOL ellipse(HDC hdc, int left, int top, int right, int bottom);
// Fills with a brush (not the selected one); 0 on failure.
int fill_rect(HDC hdc, const RECT* rect, HBRUSH brush);
// A one-pixel frame in the brush's colour.
int frame_rect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL invert_rect(HDC hdc, const RECT* rect);
// PATCOPY (selected brush), BLACKNESS, WHITENESS or DSTINVERT.
BOOL pat_blt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// The colour set (or CLR_INVALID); get_pixel answers CLR_INVALID outside
// the surface and on DCs without pixels (printers, metafiles).
COLORREF set_pixel(HDC hdc, int x, int y, COLORREF color);
COLORREF get_pixel(HDC hdc, int x, int y);

}  // namespace platform::gdi
