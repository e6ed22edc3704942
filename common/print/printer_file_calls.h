// Control-code printing to a file handle: a printer port or a file opened
// with PrinterOpen (YORB32 exports for programs outside the suite). The
// writes and the close are not checked.
#pragma once
#include <cstdint>

#include "common/util/file/file_handle.h"
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// Creates the file (an existing one is emptied) for writing; HFILE_ERROR
// when it cannot. A device name ("LPT1:", "PRN", "COM1:", "CUPS:<queue>")
// opens a job on the declared control-code printer of that port, which
// PrinterClose delivers; with none the file family's message and
// HFILE_ERROR.
YORB_EXPORT HFILE PrinterOpen(const char* path);
// The string's bytes one write each, then character-mode tracking.
YORB_EXPORT void PrinterControl(HFILE file, const BYTE* control, PrintContext* context);
// KanjiSw 0: the text in one write; KanjiSw 1: double-byte characters as
// they are, single-byte ones widened between half-width kanji on and off.
YORB_EXPORT void PrinterPutS(HFILE file, const char* text, PrintContext* context);
YORB_EXPORT void PrinterPutC(HFILE file, BYTE c);
YORB_EXPORT void PrinterClose(HFILE file);
// Nothing to flush: each call wrote its bytes already.
YORB_EXPORT void PrinterFlush(HFILE file);
