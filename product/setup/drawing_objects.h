// The drawing objects a work area owns: brushes and pens of palette
// indexes 0 to 16 and the print font, created once per program at set-up
// and deleted at its end.
#pragma once
#include <cstdint>

#include "shared/work_area.h"

namespace setup {

// Solid brushes, then solid, dot and dash-dot pens of width 0.
void create_brushes_and_pens(PCC& pcc);

// The 24 x 11 fixed-pitch Shift-JIS font of a printer type: "標準明朝" for
// type 1, "ＭＳ 明朝" for type 2; none (0) for any other type.
HFONT create_text_font(uint8_t printer_type);

// Deletes the brushes, the pens and the font (when there is one) and clears
// their handles, so a second call deletes nothing twice.
void delete_drawing_objects(PCC& pcc);

}  // namespace setup
