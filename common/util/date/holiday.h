// The holiday test of a DateRecord's In group. Owner and caption are not used.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Reads InYear, InMonth, InDay and WeekDay (which must belong to that date,
// as Gregory and Julian leave it); writes HolidaySw (1 on a Sunday or a
// holiday by law) and HolidayName (blank on Sundays and working days).
YORB_EXPORT void Holiday(HWND owner, const char* caption, DateRecord* rec);
