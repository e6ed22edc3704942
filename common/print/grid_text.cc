// Grid placement of drawn text.
#include "common/print/grid_text.h"

#include <cstring>
#include <string_view>

#include "platform/codepage/sjis.h"
#include "platform/gdi/text.h"

namespace yorb::print {

// Walks a string one Shift-JIS character at a time, turning the context's current cell into a
// device point and moving the column on by the bytes used. CurrentCol therefore carries over from
// call to call, while CurrentLine is only read.
GridPoint grid_point(const PrintContext& pc, int32_t col, uint32_t line) {
  double x = static_cast<double>(col) * static_cast<double>(pc.ColPitch);
  double y =
      static_cast<double>(line) * static_cast<double>(pc.LinePitch) + static_cast<double>(pc.TopOffset + pc.TopAdjust);
  // LeftOffset is added after truncation, whereas the top offsets go in before it.
  return {static_cast<int>(static_cast<long long>(x)) + pc.LeftOffset, -static_cast<int>(static_cast<long long>(y))};
}

void draw_grid_text(PrintContext& pc, const char* text, bool preview, bool printer) {
  std::string_view s(text);
  for (size_t i = 0; i < s.size();) {
    size_t n = platform::codepage::char_length(s, i);
    GridPoint p = grid_point(pc, pc.CurrentCol, pc.CurrentLine);
    if (preview) platform::gdi::text_out(pc.cDC2.hDC, p.x, p.y, text + i, static_cast<int>(n));
    if (printer) platform::gdi::text_out(pc.cDC1.hDC, p.x, p.y, text + i, static_cast<int>(n));
    pc.CurrentCol += static_cast<int32_t>(n);
    i += n;
  }
}

}  // namespace yorb::print
