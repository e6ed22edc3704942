// Text output and measurement. Texts are Shift-JIS with a byte count;
// they become UTF-8 only inside the layer, for the font engine. Positions
// and sizes are logical units; the reference point follows the text
// alignment (left/right/centre, top/bottom/baseline, update of the
// current position); an opaque background fills the text's cell with the
// background colour. A font with an escapement turns the text and its
// characters about the reference point, counter-clockwise as seen on the
// page (the platform's compatible graphics mode: the orientation follows
// the escapement); measuring is not turned.
#pragma once
#include "platform/gdi/types.h"

namespace platform::gdi {

enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

BOOL text_out(HDC hdc, int x, int y, const char* text, int count);
// `rect` is filled (ETO_OPAQUE) and/or clips (ETO_CLIPPED); `dx` gives the
// advance of each character (one entry per byte; a double-byte character
// uses its first entry and the second is added), null for the font's.
BOOL ext_text_out(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx);

// Draws text formatted in a rectangle (DT_ flags: alignment, single line
// with vertical placement, word breaks at blanks and between double-byte
// characters, tab expansion to eight average widths, "&" prefixes unless
// DT_NOPREFIX, clipping unless DT_NOCLIP). With DT_CALCRECT it only
// measures and sets the rectangle's right and bottom. `count` -1: up to
// the NUL. Returns the height of the text.
int draw_text(HDC hdc, const char* text, int count, RECT* rect, UINT format);

BOOL get_text_extent_point(HDC hdc, const char* text, int count, SIZE* size);
BOOL get_text_metrics(HDC hdc, TextMetric* metrics);
// The face name of the selected font as selected (Shift-JIS); the count
// copied without the NUL.
int get_text_face(HDC hdc, int size, char* face);

}  // namespace platform::gdi
