// Today's local date and time. Owner and caption are not used.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Fills all nine fields with the local time now, the month counted 1-12 and
// the year in full (unlike the C library).
YORB_EXPORT void Today(HWND owner, const char* caption, TmRecord* now);
