// Proleptic Gregorian arithmetic on yyyymmdd numbers and day numbers
// (day 1 is 1 January of year 1); every date function builds on it.
#pragma once
#include <cstdint>

namespace yorb::date {

struct Ymd {
  uint32_t year;
  uint32_t month;
  uint32_t day;
};

bool is_leap_year(uint32_t year);
// Days in `month` of `year`; 0 for a month outside 1-12.
uint32_t month_length(uint32_t year, uint32_t month);
bool is_valid_date(const Ymd& date);

Ymd split_date(uint32_t yyyymmdd);
// (year * 100 + month) * 100 + day, in 32 bits as the records keep it.
uint32_t join_date(uint32_t year, uint32_t month, uint32_t day);

// Day number of a date that is not checked against the calendar: a day past
// the end of its month counts on into the next one, and months 12 and above
// add nothing before the day. `year` must be at least 1.
uint32_t day_number(uint32_t year, uint32_t month, uint32_t day);
// The date of a day number; 0 gives year 1, month 1, day 0.
Ymd date_of_day_number(uint32_t serial);
// 0 Sunday ... 6 Saturday; day 1 is a Monday.
uint8_t weekday_of_day_number(uint32_t serial);

// Division rounding toward minus infinity (b > 0).
inline int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The largest valid yyyymmdd number not above `yyyymmdd`, or 0 when there
// is none (numbers below 00010101).
uint32_t last_valid_date_at_or_before(uint32_t yyyymmdd);

}  // namespace yorb::date
