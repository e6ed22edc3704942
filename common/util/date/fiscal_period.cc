// Business-year arithmetic: month indexes, business years and their first
// and last days.
#include "common/util/date/fiscal_period.h"

#include "common/util/date/calendar.h"

// Month indexes, business years and their first and last days are all worked out by splitting
// yyyymmdd numbers with division and comparing against the closing month. The functions share no
// state and check neither argument. MonthSUB and SubToMonth undo each other: with closing month 3,
// April gives 4 - 3 - 1 = 0 and March gives 3 - 3 + 11 = 11.
YORB_EXPORT int8_t MonthSUB(uint32_t date, uint8_t closing_month) {
  const int month = static_cast<int>(date / 100 % 100);
  const int c = closing_month;
  if (c == 12) return static_cast<int8_t>(month - 1);
  return static_cast<int8_t>(month > c ? month - c - 1 : month - c + 11);
}

YORB_EXPORT int8_t MonthToSub(uint8_t closing_month, uint32_t date) {
  return MonthSUB(date, closing_month);
}

YORB_EXPORT int8_t SubToMonth(uint8_t index, uint8_t closing_month) {
  const int next = index + closing_month + 1;
  return static_cast<int8_t>(next >= 13 ? next - 12 : next);
}

YORB_EXPORT int16_t Nendo(uint32_t date, uint8_t closing_month) {
  const uint32_t month = date / 100 % 100;
  return static_cast<int16_t>(date / 10000 + (month > closing_month ? 1 : 0));
}

YORB_EXPORT int8_t KishuMonth(uint8_t closing_month) {
  return static_cast<int8_t>(closing_month == 12 ? 1 : closing_month + 1);
}

YORB_EXPORT uint32_t KishuDate1(uint8_t closing_month, uint32_t date) {
  const uint32_t first_month = static_cast<uint8_t>(KishuMonth(closing_month));
  const uint32_t start = yorb::date::join_date(date / 10000, first_month, 1);
  // For closing month 3 and 20240215 the start is 20240401, after the date, so taking off 10000
  // steps back one year to 20230401.
  return start > date ? start - 10000 : start;
}

YORB_EXPORT uint32_t KishuDate2(uint8_t closing_month, uint16_t year) {
  if (closing_month == 12) return yorb::date::join_date(year, 1, 1);
  return yorb::date::join_date(year, closing_month + 1u, 1);
}

YORB_EXPORT uint32_t KimatsuDate1(uint8_t closing_month, uint32_t date) {
  // Day 31 is no earlier than any day of the closing month, so a date in that month keeps its own
  // year. Closing month 2 and 20230310 give 20230231, then 20240231, which comes back to 20240229.
  uint32_t end = yorb::date::join_date(date / 10000, closing_month, 31);
  if (end < date) end += 10000;
  return yorb::date::last_valid_date_at_or_before(end);
}
