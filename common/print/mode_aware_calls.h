// Control-code printing by the print context's output mode (YORB32
// exports): mode 1 sends each record through the pass-through escape of
// cDC1, mode 2 appends it to the spool file OutputFile, any other mode
// sends nothing. Every failure is fatal.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// One record with the string, then character-mode tracking (in every
// mode).
YORB_EXPORT void PasThrCon(PrintContext* context, const BYTE* control);
YORB_EXPORT void PasThrChr(PrintContext* context, BYTE c);
// The text converted for the printer type, one record per character;
// `text` is converted in place. In mode 2 the records of one call go to
// the spool file in one write.
YORB_EXPORT void PasThrStr(PrintContext* context, char* text);
// At most 50 digits and minus signs as OCR-B glyphs; more is fatal.
YORB_EXPORT void PasThrOCR_BFontStr(PrintContext* context, const char* digits);
