// The four-mode dispatchers.
#include "common/print/multi_calls.h"

#include <cstring>
#include <string_view>

#include "common/print/char_mode.h"
#include "common/print/grid_text.h"
#include "common/print/mode_aware_calls.h"
#include "common/util/file/file_messages.h"
#include "platform/codepage/sjis.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;
namespace yp = yorb::print;

namespace {

// Routes each print call by PrintMode to control codes, to drawing on one or two DCs, or to both.
// Text goes through grid_or_codes, where mode 2 draws a preview as well as sending codes; lines,
// shapes, placed text and DC settings go through on_drawing_dcs, which skips modes 1 and 2.
// CurrentCol is the shared state: grid text moves it on and MultiCon takes it back to 0, so a new
// line has to pass through MultiCon for the next text to start at the left. Each export runs its
// static counterpart inside guarded.
bool control_mode(const PrintContext* pc) { return pc && (pc->PrintMode == 1 || pc->PrintMode == 2); }
// Mode 2 is not a drawing mode here, although its text is previewed on cDC2.
bool drawing_mode(const PrintContext* pc) { return pc && (pc->PrintMode == 3 || pc->PrintMode == 4); }

// Runs `draw` on cDC2 (mode 4) and then on cDC1.
template <typename Draw>
void on_drawing_dcs(PrintContext* pc, Draw draw) {
  if (!drawing_mode(pc)) return;
  if (pc->PrintMode == 4) draw(pc->cDC2.hDC);
  // cDC1 has to come last: callers that keep a result, such as multi_select_object, overwrite it
  // on each run and so return the one from cDC1.
  draw(pc->cDC1.hDC);
}

// Mode 1: the control codes; 2: the preview on the grid, then the codes;
// 3: the grid on cDC1; 4: on cDC2 and cDC1.
template <typename Codes>
void grid_or_codes(PrintContext& pc, const char* text, Codes codes) {
  switch (pc.PrintMode) {
    case 1:
      codes();
      break;
    case 2:
      // The preview must come before the codes, because PasThrStr converts the text in place and
      // the grid would otherwise draw the converted bytes.
      yp::draw_grid_text(pc, text, true, false);
      codes();
      break;
    case 3:
      yp::draw_grid_text(pc, text, false, true);
      break;
    case 4:
      // One call with both flags, since each call advances CurrentCol: two calls would put the
      // second DC's text further right.
      yp::draw_grid_text(pc, text, true, true);
      break;
    default:
      break;
  }
}

}  // namespace

static void multi_con(PrintContext* context, const BYTE* control) {
  if (!context || !control || context->PrintMode < 1 || context->PrintMode > 4) return;
  if (control_mode(context)) PasThrCon(context, control);
  // Mode 1 draws nothing and leaves the column alone. In modes 3 and 4 no code is sent, so this
  // reset is the control's whole effect.
  if (context->PrintMode >= 2 && yp::is_new_line_slot(*context, control)) context->CurrentCol = 0;
}

YORB_EXPORT void MultiCon(PrintContext* context, const BYTE* control) {
  yorb::file::guarded(0, [&] {
    multi_con(context, control);
    return 0;
  });
}

static void multi_str(PrintContext* context, char* text) {
  // The caller's buffer may come back changed in modes 1 and 2; modes 3 and 4 only read it.
  if (context && text) grid_or_codes(*context, text, [&] { PasThrStr(context, text); });
}

YORB_EXPORT void MultiStr(PrintContext* context, char* text) {
  yorb::file::guarded(0, [&] {
    multi_str(context, text);
    return 0;
  });
}

static void multi_ocr_b_font_str(PrintContext* context, const char* digits) {
  // The check on the digits sits in PasThrOCR_BFontStr, so it applies to modes 1 and 2 only, and
  // in mode 2 after the preview has been drawn.
  if (context && digits) grid_or_codes(*context, digits, [&] { PasThrOCR_BFontStr(context, digits); });
}

YORB_EXPORT void MultiOCR_BFontStr(PrintContext* context, const char* digits) {
  yorb::file::guarded(0, [&] {
    multi_ocr_b_font_str(context, digits);
    return 0;
  });
}

static void multi_chr(PrintContext* context, BYTE c) {
  // Even in mode 2 the character is neither previewed nor counted in CurrentCol; text that should
  // show on the grid goes through MultiStr.
  if (control_mode(context)) PasThrChr(context, c);
}

YORB_EXPORT void MultiChr(PrintContext* context, BYTE c) {
  yorb::file::guarded(0, [&] {
    multi_chr(context, c);
    return 0;
  });
}

static void multi_text_out(PrintContext* context, HGDIOBJ object, int x, int y, const char* text, int count) {
  on_drawing_dcs(context, [&](HDC dc) {
    // The object stays selected after the call and affects later drawing on that DC; 0 keeps the
    // current one.
    if (object) gdi::select_object(dc, object);
    gdi::text_out(dc, x, y, text, count);
  });
}

YORB_EXPORT void MultiTextOut(PrintContext* context, HGDIOBJ object, int x, int y, const char* text, int count) {
  yorb::file::guarded(0, [&] {
    multi_text_out(context, object, x, y, text, count);
    return 0;
  });
}

static void multi_text_out_fix(PrintContext* context, int x, int y, const char* text, int unused) {
  if (!drawing_mode(context) || !text) return;
  gdi::TextMetric tm{};
  // One measurement serves both DCs, so in mode 4 a character gets the same coordinates on each.
  HDC attrib = context->cDC1.hAttribDC ? context->cDC1.hAttribDC : context->cDC1.hDC;
  gdi::get_text_metrics(attrib, &tm);
  double pitch = static_cast<double>(tm.tmMaxCharWidth);
  std::string_view s(text);
  for (size_t k = 0; k < s.size();) {
    size_t n = platform::codepage::char_length(s, k);
    // The byte offset counts, not the character number: with x 100 and pitch 20, a half-width, a
    // double-byte and another half-width character stand at 100, 120 and 160.
    int at = x + static_cast<int>(static_cast<double>(k) * pitch);
    on_drawing_dcs(context, [&](HDC dc) { gdi::text_out(dc, at, y, text + k, static_cast<int>(n)); });
    k += n;
  }
}

YORB_EXPORT void MultiTextOutFix(PrintContext* context, int x, int y, const char* text, int unused) {
  yorb::file::guarded(0, [&] {
    multi_text_out_fix(context, x, y, text, unused);
    return 0;
  });
}

static void multi_move_to(PrintContext* context, HGDIOBJ object, int x, int y) {
  on_drawing_dcs(context, [&](HDC dc) {
    if (object) gdi::select_object(dc, object);
    // Sets the current position on each DC, from which the next MultiLineTo draws.
    gdi::move_to(dc, x, y);
  });
}

YORB_EXPORT void MultiMoveTo(PrintContext* context, HGDIOBJ object, int x, int y) {
  yorb::file::guarded(0, [&] {
    multi_move_to(context, object, x, y);
    return 0;
  });
}

static void multi_line_to(PrintContext* context, HGDIOBJ object, int x, int y) {
  on_drawing_dcs(context, [&](HDC dc) {
    if (object) gdi::select_object(dc, object);
    // The line's end becomes the new current position, so successive calls draw a connected path.
    gdi::line_to(dc, x, y);
  });
}

YORB_EXPORT void MultiLineTo(PrintContext* context, HGDIOBJ object, int x, int y) {
  yorb::file::guarded(0, [&] {
    multi_line_to(context, object, x, y);
    return 0;
  });
}

static COLORREF multi_set_text_color(PrintContext* context, COLORREF color) {
  // Stays CLR_INVALID when the mode runs no drawing.
  COLORREF previous = gdi::CLR_INVALID;
  on_drawing_dcs(context, [&](HDC dc) { previous = gdi::set_text_color(dc, color); });
  return previous;
}

YORB_EXPORT COLORREF MultiSetTextColor(PrintContext* context, COLORREF color) {
  return yorb::file::guarded<COLORREF>(gdi::CLR_INVALID, [&] { return multi_set_text_color(context, color); });
}

static void multi_fill_rect(PrintContext* context, const RECT* rect, HGDIOBJ brush) {
  if (!rect) return;
  // Fills with the brush passed in, whatever is selected; the right and bottom edges are not
  // included.
  on_drawing_dcs(context, [&](HDC dc) { gdi::fill_rect(dc, rect, brush); });
}

YORB_EXPORT void MultiFillRect(PrintContext* context, const RECT* rect, HGDIOBJ brush) {
  yorb::file::guarded(0, [&] {
    multi_fill_rect(context, rect, brush);
    return 0;
  });
}

static HGDIOBJ multi_select_object(PrintContext* context, HGDIOBJ object) {
  HGDIOBJ previous = 0;
  if (!object) return 0;
  // In mode 4 the object replaced on cDC2 is not reported. Passing the returned handle back in
  // selects cDC1's former object on both DCs.
  on_drawing_dcs(context, [&](HDC dc) { previous = gdi::select_object(dc, object); });
  return previous;
}

YORB_EXPORT HGDIOBJ MultiSelectObject(PrintContext* context, HGDIOBJ object) {
  return yorb::file::guarded<HGDIOBJ>(0, [&] { return multi_select_object(context, object); });
}

static void multi_rectangle(PrintContext* context, int left, int top, int right, int bottom) {
  // Outlined with the selected pen and filled with the selected brush, so both are chosen
  // beforehand, for instance with MultiSelectObject.
  on_drawing_dcs(context, [&](HDC dc) { gdi::rectangle(dc, left, top, right, bottom); });
}

YORB_EXPORT void MultiRectangle(PrintContext* context, int left, int top, int right, int bottom) {
  yorb::file::guarded(0, [&] {
    multi_rectangle(context, left, top, right, bottom);
    return 0;
  });
}

static void multi_round_rect(PrintContext* context, int left, int top, int right, int bottom, int ellipse_width,
                             int ellipse_height) {
  // The ellipse sizes are full diameters: a width of 20 rounds 10 units at each side.
  on_drawing_dcs(context,
                 [&](HDC dc) { gdi::round_rect(dc, left, top, right, bottom, ellipse_width, ellipse_height); });
}

YORB_EXPORT void MultiRoundRect(PrintContext* context, int left, int top, int right, int bottom, int ellipse_width,
                                int ellipse_height) {
  yorb::file::guarded(0, [&] {
    multi_round_rect(context, left, top, right, bottom, ellipse_width, ellipse_height);
    return 0;
  });
}

static void multi_set_bk_mode(PrintContext* context, int mode) {
  // The previous mode is not handed back, so a caller that wants it restored must know it.
  on_drawing_dcs(context, [&](HDC dc) { gdi::set_bk_mode(dc, mode); });
}

YORB_EXPORT void MultiSetBkMode(PrintContext* context, int mode) {
  yorb::file::guarded(0, [&] {
    multi_set_bk_mode(context, mode);
    return 0;
  });
}
