// The printer control strings of the four printer types.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

namespace yorb::printer {

// Fills every control-string slot (CodeInit and PrinterCodes) for
// pc.PrinterType: the strings common to all types, then the type's own; a
// slot the type does not define is left empty (count 0, room cleared).
// KanjiSw, KanjiCode and CharMode are not touched. True for types 1, 2
// and 4.
bool fill_control_codes(PrintContext& pc);

}  // namespace yorb::printer

// fill_control_codes; for type 3 an OK box "FMは当面、未設定", for 0 or a
// type above 4 "印刷装置タイプが異常です。", and FALSE.
YORB_EXPORT BOOL GetPrinterControlCode(HWND owner, const char* caption, PrintContext* context);
