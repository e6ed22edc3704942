// Text on the character grid of the drawing output: each character drawn
// at its grid position (CurrentCol, CurrentLine) with the DC's font, the
// column advanced by its byte count.
#pragma once
#include "shared/print_context.h"

namespace yorb::print {

// The device position of grid cell (col, line): x = trunc(col * ColPitch)
// + LeftOffset, y = -trunc(line * LinePitch + TopOffset + TopAdjust); the
// line is unsigned.
struct GridPoint {
  int x;
  int y;
};
GridPoint grid_point(const PrintContext& pc, int32_t col, uint32_t line);

// Draws the text's characters on cDC2 (when `preview`) and cDC1 (when
// `printer`), advancing CurrentCol.
void draw_grid_text(PrintContext& pc, const char* text, bool preview, bool printer);

}  // namespace yorb::print
