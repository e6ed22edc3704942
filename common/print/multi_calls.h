// The four-mode dispatchers (YORB32 exports): by PrintMode, control codes
// go to the mode-aware calls (modes 1 and 2) and drawing goes to cDC1
// (mode 3) or to cDC2 and then cDC1 (mode 4); text follows the character
// grid. Mode 0 and modes above 4 do nothing. Objects are drawing-object
// handles, 0 for none.
#pragma once
#include "platform/gdi/types.h"
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// Modes 1 and 2: PasThrCon; modes 2 to 4: the grid column goes back to 0
// when `control` is the context's own CodeNewLine slot.
YORB_EXPORT void MultiCon(PrintContext* context, const BYTE* control);
// Mode 1: PasThrStr; 2: grid text on cDC2, then PasThrStr; 3: grid text
// on cDC1; 4: on cDC2 and cDC1.
YORB_EXPORT void MultiStr(PrintContext* context, char* text);
// As MultiStr with the OCR-B calls for the control codes; the preview
// shows the digits as given.
YORB_EXPORT void MultiOCR_BFontStr(PrintContext* context, const char* digits);
// Modes 1 and 2 only: PasThrChr.
YORB_EXPORT void MultiChr(PrintContext* context, BYTE c);
YORB_EXPORT void MultiTextOut(PrintContext* context, HGDIOBJ object, int x, int y, const char* text, int count);
// Each character at x + trunc(k * pitch) for its byte offset k, the pitch
// being the maximum character width of cDC1's font. `unused` has no effect.
YORB_EXPORT void MultiTextOutFix(PrintContext* context, int x, int y, const char* text, int unused);
YORB_EXPORT void MultiMoveTo(PrintContext* context, HGDIOBJ object, int x, int y);
YORB_EXPORT void MultiLineTo(PrintContext* context, HGDIOBJ object, int x, int y);
// The previous text colour of cDC1 in modes 3 and 4, else CLR_INVALID.
YORB_EXPORT COLORREF MultiSetTextColor(PrintContext* context, COLORREF color);
YORB_EXPORT void MultiFillRect(PrintContext* context, const RECT* rect, HGDIOBJ brush);
// The object that was selected in cDC1 before (modes 3 and 4 with an
// object), else 0.
YORB_EXPORT HGDIOBJ MultiSelectObject(PrintContext* context, HGDIOBJ object);
YORB_EXPORT void MultiRectangle(PrintContext* context, int left, int top, int right, int bottom);
YORB_EXPORT void MultiRoundRect(PrintContext* context, int left, int top, int right, int bottom, int ellipse_width,
                                int ellipse_height);
YORB_EXPORT void MultiSetBkMode(PrintContext* context, int mode);
