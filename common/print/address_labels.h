// Address labels three across on continuous stock (YORB32 exports). The
// caller keeps the row buffer and the count of slots filled; a third
// label prints the row, mode 3 prints a row that is only partly filled.
// Rows go through the four-mode dispatchers, so the same labels print by
// control codes or by drawing. Atena1 puts each row into a page of cDC1
// and reports page failures; Atena2 leaves the page to its caller.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// Three slots of four lines of 36 bytes: NUL-terminated Shift-JIS texts of
// at most 35 bytes.
inline constexpr int kAtenaSlots = 3;
inline constexpr int kAtenaLines = 4;
inline constexpr int kAtenaLineSize = 36;
using AtenaRow = char[kAtenaSlots][kAtenaLines][kAtenaLineSize];
static_assert(sizeof(AtenaRow) == 432);

// Modes: 1 blank the next slot, 2 fill it, 3 print the partly filled row;
// any other value does nothing.
enum : BYTE { kAtenaBlank = 1, kAtenaFill = 2, kAtenaPrintPartial = 3 };

YORB_EXPORT void Atena1(HWND owner, const char* caption, BYTE* count, BYTE mode, AtenaRow row, const char* postal_code,
                        const WORD* label_no, const char* address1, const char* address2, const char* name,
                        const char* after_name, PrintContext* context);
YORB_EXPORT void Atena2(HWND owner, const char* caption, BYTE* count, BYTE mode, AtenaRow row, const char* postal_code,
                        const WORD* label_no, const char* address1, const char* address2, const char* name,
                        const char* after_name, PrintContext* context);
