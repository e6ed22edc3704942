// English and kanji names of weekdays and months for a DateRecord, and the
// upper-case three-letter month names. Owner and caption are not used.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Serial -> WeekDay (Serial mod 7, 0 Sunday), WeekKanji, WeekName, WeekShort.
YORB_EXPORT void DayWeek(HWND owner, const char* caption, DateRecord* rec);
// Month (the Date group) -> MonthName, MonthShort ("Sept" for September).
// A month outside 1-12 changes nothing.
YORB_EXPORT void MonthEngrish(HWND owner, const char* caption, DateRecord* rec);
// Writes "JAN" ... "DEC" and a NUL (4 bytes) for months 1-12, else nothing.
YORB_EXPORT void MonthLetter(uint8_t month, char* out);
// The same function under its second name.
YORB_EXPORT void MonthLetter3(uint8_t month, char* out);
