// Device contexts: creation and deletion, saved states, colours and
// modes, and the mapping from logical to device units.
//
// Kinds: a window's DC (window_surface.h), a memory DC that draws on the
// bitmap selected into it, a printer DC (printer.h) and a metafile DC that
// records (metafile.h). A new DC has the black pen, the white brush, the
// system font, black text on a white, opaque background, MM_TEXT.
//
// Mapping modes: MM_TEXT is one device pixel per unit, y down; MM_LOMETRIC
// 0.1 mm, MM_HIMETRIC 0.01 mm, MM_LOENGLISH 0.01 inch, MM_HIENGLISH 0.001
// inch and MM_TWIPS 1/1440 inch per unit, y up, by the DC's resolution
// (96 pixels per inch for windows and memory, the printer's own for
// printers); MM_ISOTROPIC and MM_ANISOTROPIC take the window and viewport
// extents set by the caller (isotropic keeps both axes at one scale).
#pragma once
#include "platform/gdi/types.h"

namespace platform::gdi {

// A memory DC like `reference` (0: like the screen), with a 1 x 1 bitmap.
HDC create_compatible_dc(HDC reference);
// Deletes a memory, printer or metafile DC (window DCs: release_dc).
BOOL delete_dc(HDC hdc);

int save_dc(HDC hdc);  // the new depth, 0 on failure
// `level` > 0 goes back to that saved depth; < 0 counts back from the top.
BOOL restore_dc(HDC hdc, int level);

COLORREF set_text_color(HDC hdc, COLORREF color);  // previous; CLR_INVALID on failure
COLORREF get_text_color(HDC hdc);
COLORREF set_bk_color(HDC hdc, COLORREF color);
COLORREF get_bk_color(HDC hdc);
int set_bk_mode(HDC hdc, int mode);  // previous; 0 on failure
int get_bk_mode(HDC hdc);
UINT set_text_align(HDC hdc, UINT align);
UINT get_text_align(HDC hdc);

int set_map_mode(HDC hdc, int mode);  // previous; 0 on failure
int get_map_mode(HDC hdc);
BOOL set_window_org(HDC hdc, int x, int y, POINT* previous = nullptr);
BOOL set_viewport_org(HDC hdc, int x, int y, POINT* previous = nullptr);
BOOL set_window_ext(HDC hdc, int cx, int cy, SIZE* previous = nullptr);
BOOL set_viewport_ext(HDC hdc, int cx, int cy, SIZE* previous = nullptr);
BOOL dp_to_lp(HDC hdc, POINT* points, int count);
BOOL lp_to_dp(HDC hdc, POINT* points, int count);

// Drawing is limited to the rectangle (logical units) from then on.
BOOL intersect_clip_rect(HDC hdc, int left, int top, int right, int bottom);
BOOL select_clip_none(HDC hdc);

int get_device_caps(HDC hdc, int index);

}  // namespace platform::gdi
