// Business-year arithmetic on yyyymmdd numbers. A business year is fixed by
// its closing month c (1-12) and runs from the month after c to month c;
// month index 0 is its first month.
#pragma once
#include <cstdint>

#include "shared/export.h"

// Index 0-11 of the date's month in the business year closing in month c.
YORB_EXPORT int8_t MonthSUB(uint32_t date, uint8_t closing_month);
// MonthSUB with its arguments swapped.
YORB_EXPORT int8_t MonthToSub(uint8_t closing_month, uint32_t date);
// The calendar month 1-12 of a month index.
YORB_EXPORT int8_t SubToMonth(uint8_t index, uint8_t closing_month);
// The business year of the date, named by the calendar year in which it ends.
YORB_EXPORT int16_t Nendo(uint32_t date, uint8_t closing_month);
// The first month of the business year: 1 when c is 12, else c + 1.
YORB_EXPORT int8_t KishuMonth(uint8_t closing_month);
// The first day of the business year that holds the date.
YORB_EXPORT uint32_t KishuDate1(uint8_t closing_month, uint32_t date);
// The first day of the business year that starts in `year`.
YORB_EXPORT uint32_t KishuDate2(uint8_t closing_month, uint16_t year);
// The last day of the business year that holds the date.
YORB_EXPORT uint32_t KimatsuDate1(uint8_t closing_month, uint32_t date);
