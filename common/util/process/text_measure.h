// Text sizes on a device context, for laying out fixed-pitch forms.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// The height of the text's extent on *dc.
YORB_EXPORT SHORT TextH(HDC* dc, const char* text);
// The width of as many blanks as the text has bytes: with the suite's
// fixed-pitch fonts, the text's width in character cells.
YORB_EXPORT SHORT TextW(HDC* dc, const char* text);
