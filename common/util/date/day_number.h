// Day numbers on the `In` group of a DateRecord: date to day number and
// back, the nearest valid date, and the leap-year test. The owner window and
// caption follow the library's convention for exports and are not used;
// none of these shows a message. One record serves one caller at a time.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// InDate -> InYear, InMonth, InDay, Serial, then the weekday and holiday
// fields. A date with a zero year, month or day stops after the split.
YORB_EXPORT void Gregory(HWND owner, const char* caption, DateRecord* rec);
// Serial -> InYear, InMonth, InDay, InDate, then the weekday and holiday fields.
YORB_EXPORT void Julian(HWND owner, const char* caption, DateRecord* rec);
// Moves Date back to the largest valid date not after it and leaves the In
// group describing it. Date 0 is left alone; a number below 00010101 has no
// such date and becomes 0 (with InDate 0).
YORB_EXPORT void TrueDate(HWND owner, const char* caption, DateRecord* rec);
// Whether InYear is a Gregorian leap year.
YORB_EXPORT BOOL LeapYear(HWND owner, const char* caption, DateRecord* rec);
