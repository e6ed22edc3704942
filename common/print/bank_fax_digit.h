// Digits drawn as pictures (YORB32 export): each character of the text is
// one of the library's digit bitmaps (resources 300 to 309, 310 for the
// blank), stretched, on the drawing DCs of the print context.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// Character i goes to (x + i * pitch, y - y_offset), `scale` times the
// bitmap's size, drawn downward from there on a y-up page. A character
// that is neither a digit nor a blank repeats the picture before it (the
// blank at the start). PrintMode 3 draws on cDC1, 4 on cDC2 and cDC1.
YORB_EXPORT void BankFaxDigit(PrintContext* context, int x, int y, const char* digits, double scale, int y_offset,
                              int pitch);

namespace yorb::print {

inline constexpr int kDigitBitmapZero = 300;
inline constexpr int kDigitBitmapBlank = 310;

}  // namespace yorb::print
