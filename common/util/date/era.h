// Japanese era conversion on the Date group of a DateRecord. Eras: 4 明治
// from 1868-09-09, 3 大正 from 1912-07-30, 1 昭和 from 1926-12-25, 2 平成 from
// 1989-01-08, 6 令和 from 2019-05-01; the era year is 1 in an era's first
// year. Owner and caption are not used.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Date -> Year, Month, Day and the era fields. A date before 明治 has no era:
// EraCode 0, and the era year is the Gregorian year.
YORB_EXPORT void ChrToJpn(HWND owner, const char* caption, DateRecord* rec);
// EraDate and EraCode -> EraYear, EraMonth, EraDay, then Date, Year, Month,
// Day. The era's boundaries are not checked. EraDate 0 gives Date 0; an
// unknown code sets EraDate and Date to 0 and Year to the bare era year.
YORB_EXPORT void JpnToChr(HWND owner, const char* caption, DateRecord* rec);
