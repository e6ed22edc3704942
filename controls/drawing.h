// What the eight controls share in drawing: the background and bevel, the
// alignment formats, the sample width, colours and fonts.
#pragma once
#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/gdi/types.h"

namespace yorbolec {

// Fills the rectangle with `back` and draws `bevel` one-pixel lines on
// each edge: light top and left (white when `border_type` is not 0, else
// grey), dark bottom and right. Restores the DC's pen and brush.
void draw_frame(HDC dc, const RECT& r, COLORREF back, int border_type, int bevel);

// One line with the placement of `alignment` 0-8; any other value draws
// left and vertically centred.
UINT alignment_format(int alignment);

// Every single-byte "&" doubled; double-byte characters passed over whole.
std::string double_ampersands(std::string_view text);

// Width in pixels of "ABCD1234あ" in the DC's selected font.
int sample_width(HDC dc);

// An OLE colour as a drawing colour (system colours 0x800000nn by the
// classic scheme).
COLORREF translate_color(uint32_t ole);

// A font for the font object's description (points at 96 pixels per inch).
HFONT create_font(const platform::com::FontDesc& font);
// The fixed-pitch "ＭＳ 明朝" font Cmd and Panel draw their caption in, and
// the input fields measure with: `height` pixels (cell height).
HFONT create_mincho_font(int height);

// A memory DC for measuring (the screen's kind); delete with delete_dc.
HDC measuring_dc();

}  // namespace yorbolec
