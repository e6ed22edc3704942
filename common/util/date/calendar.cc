// Proleptic Gregorian arithmetic on yyyymmdd numbers and day numbers.
#include "common/util/date/calendar.h"

namespace yorb::date {

namespace {

// 400 * 365 days plus 97 leap days: 100 fourth years, less 4 centuries, plus 1 for the year
// divisible by 400.
constexpr uint32_t kDaysIn400Years = 146097;

uint32_t year_length(uint32_t year) { return is_leap_year(year) ? 366 : 365; }

}  // namespace

bool is_leap_year(uint32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

uint32_t month_length(uint32_t year, uint32_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return is_leap_year(year) ? 29 : 28;
    default:
      return 0;
  }
}

bool is_valid_date(const Ymd& date) {
  // A month outside 1-12 has length 0, so no day from 1 up can pass and the month needs no test of
  // its own.
  return date.year >= 1 && date.day >= 1 && date.day <= month_length(date.year, date.month);
}

Ymd split_date(uint32_t yyyymmdd) {
  return {yyyymmdd / 10000, yyyymmdd % 10000 / 100, yyyymmdd % 100};
}

uint32_t join_date(uint32_t year, uint32_t month, uint32_t day) {
  return (year * 100 + month) * 100 + day;
}

uint32_t day_number(uint32_t year, uint32_t month, uint32_t day) {
  const uint32_t y = year - 1;
  // Counts the days of all years before `year`, one leap day for each leap year among them. For
  // year 5, y is 4 and the sum is 1460 + 1 = 1461.
  uint32_t serial = 365 * y + (y / 4 - y / 100 + y / 400);
  // December never precedes a day, so months 12 and above add nothing.
  for (uint32_t m = 1; m < month && m < 12; ++m) serial += month_length(year, m);
  return serial + day;
}

Ymd date_of_day_number(uint32_t serial) {
  uint32_t rest = serial;
  uint32_t year = 1;
  if (rest > kDaysIn400Years) {
    // The `- 1` keeps the last day of a cycle inside it. Serial 292194 gives one cycle and rest
    // 146097, which is 31 December 800; without it the rest would be 0.
    const uint32_t cycles = (rest - 1) / kDaysIn400Years;
    rest -= cycles * kDaysIn400Years;
    year += cycles * 400;
  }
  // After the cycles are removed, at most 399 years remain to step through.
  while (rest > year_length(year)) {
    rest -= year_length(year);
    ++year;
  }
  uint32_t month = 1;
  while (month < 12 && rest > month_length(year, month)) {
    rest -= month_length(year, month);
    ++month;
  }
  return {year, month, rest};
}

uint8_t weekday_of_day_number(uint32_t serial) { return static_cast<uint8_t>(serial % 7); }

uint32_t last_valid_date_at_or_before(uint32_t yyyymmdd) {
  Ymd d = split_date(yyyymmdd);
  if (d.year == 0) return 0;
  if (d.month == 0) {
    // yyyy00dd lies below every day of yyyy.
    return d.year == 1 ? 0 : join_date(d.year - 1, 12, 31);
  }
  if (d.month > 12) return join_date(d.year, 12, 31);
  if (d.day == 0) {
    // Day 0 falls back to the end of the month before, and in January to the year before: 20240300
    // gives 20240229, and 20240100 gives 20231231.
    if (d.month == 1) return d.year == 1 ? 0 : join_date(d.year - 1, 12, 31);
    return join_date(d.year, d.month - 1, month_length(d.year, d.month - 1));
  }
  const uint32_t last = month_length(d.year, d.month);
  return d.day > last ? join_date(d.year, d.month, last) : yyyymmdd;
}

}  // namespace yorb::date
