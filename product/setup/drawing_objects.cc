// Creation and deletion of the work area's drawing objects.
#include "product/setup/drawing_objects.h"

#include "platform/gdi/objects.h"

namespace setup {
namespace gdi = platform::gdi;

void create_brushes_and_pens(PCC& pcc) {
  for (WORD i = 0; i < kPaletteColours; ++i) pcc.Brush[i] = gdi::create_solid_brush(gdi::palette_index(i));
  for (WORD i = 0; i < kPaletteColours; ++i) pcc.SolidPen[i] = gdi::create_pen(gdi::PS_SOLID, 0, gdi::palette_index(i));
  for (WORD i = 0; i < kPaletteColours; ++i) pcc.DotPen[i] = gdi::create_pen(gdi::PS_DOT, 0, gdi::palette_index(i));
  for (WORD i = 0; i < kPaletteColours; ++i)
    pcc.DashDotPen[i] = gdi::create_pen(gdi::PS_DASHDOT, 0, gdi::palette_index(i));
}

HFONT create_text_font(uint8_t printer_type) {
  const char* face = printer_type == 1 ? "標準明朝" : printer_type == 2 ? "ＭＳ 明朝" : nullptr;
  if (!face) return 0;
  // Default output and clip precision and quality are all 0.
  return gdi::create_font(24, 11, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0,
                          gdi::FIXED_PITCH | gdi::FF_ROMAN, face);
}

void delete_drawing_objects(PCC& pcc) {
  // Only the slots the set-up fills; the others are not ours.
  for (std::size_t i = 0; i < kPaletteColours; ++i) {
    if (pcc.Brush[i]) gdi::delete_object(pcc.Brush[i]);
    pcc.Brush[i] = 0;
  }
  for (HPEN* set : {pcc.SolidPen, pcc.DotPen, pcc.DashDotPen}) {
    for (std::size_t i = 0; i < kPaletteColours; ++i) {
      if (set[i]) gdi::delete_object(set[i]);
      set[i] = 0;
    }
  }
  if (pcc.TextFont) gdi::delete_object(pcc.TextFont);
  pcc.TextFont = 0;
}

}  // namespace setup
