// Control-code printing through the pass-through escape of a printer DC
// that the caller gives (YORB32 exports; the postcard and envelope
// address printers use them). Nothing here is fatal.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// One record with the string; character-mode tracking only when the
// escape took it.
YORB_EXPORT void PassThroughControl(HDC dc, const BYTE* control, PrintContext* context);
// One record of one byte; the result is not looked at.
YORB_EXPORT void PassThroughPutC(HDC dc, BYTE c);
// The text converted for the printer type, one record per character (a
// bit image one record per byte); `text` is converted in place. Stops at
// the first refused record; a font that cannot be made shows a message.
YORB_EXPORT void PassThroughPutS(HDC dc, char* text, PrintContext* context);
// At most 50 digits and minus signs as OCR-B glyphs; more shows a message
// and prints nothing.
YORB_EXPORT void PassThroughOCR_BFontPutS(HDC dc, const char* digits, PrintContext* context);
YORB_EXPORT void PassThroughFlush(HDC dc);
