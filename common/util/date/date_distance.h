// Distances between dates and times: day counts, ages and elapsed times.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Days from `from` to `to` (yyyymmdd), negative when `to` is earlier. `rec`
// is a work record (its In group is left describing `to`); owner and caption
// are not used.
YORB_EXPORT int32_t DayCount(HWND owner, const char* caption, DateRecord* rec, uint32_t from,
                             uint32_t to);
// Whole years from `from` to `to` (yyyymmdd), counting a year only after the
// anniversary: born 1990-05-15, the age on 2020-05-15 is 29 and on the next
// day 30. 0 when `from` or its year is 0 and when `to` lies before `from`.
YORB_EXPORT uint8_t AgeCalcu(uint32_t from, uint32_t to);
// Days, hours, minutes and seconds from `start` to `end` (times as Today
// fills them: month 1-12, full year) in tm_mday, tm_hour, tm_min and tm_sec;
// every other field 0. All zero when `end` is earlier than `start`.
YORB_EXPORT TmRecord ElapsedTime(TmRecord start, TmRecord end);
