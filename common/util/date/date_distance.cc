// Day counts, ages and elapsed times.
#include "common/util/date/date_distance.h"

#include <algorithm>

#include "common/util/date/calendar.h"
#include "common/util/date/day_number.h"

using yorb::date::floor_div;

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of any year, month and day, the month and day
// counting on past their ends (so every field of a broken-down time counts).
int64_t days_since_epoch(int64_t year, int64_t month, int64_t day) {
  const int64_t carry = floor_div(month - 1, 12);
  year += carry;
  month -= carry * 12;
  // Years that start in March put the leap day at the end.
  year -= month <= 2;
  const int64_t era = floor_div(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468 + (day - 1);
}

int64_t seconds_of(const TmRecord& t) {
  const int64_t days = days_since_epoch(t.tm_year, t.tm_mon, t.tm_mday);
  return ((days * 24 + t.tm_hour) * 60 + t.tm_min) * 60 + t.tm_sec;
}

}  // namespace

YORB_EXPORT int32_t DayCount(HWND owner, const char* caption, DateRecord* rec, uint32_t from,
                             uint32_t to) {
  rec->InDate = from;
  Gregory(owner, caption, rec);
  const uint32_t first = rec->Serial;
  rec->InDate = to;
  Gregory(owner, caption, rec);
  return static_cast<int32_t>(rec->Serial - first);
}

YORB_EXPORT uint8_t AgeCalcu(uint32_t from, uint32_t to) {
  if (from == 0 || from / 10000 == 0) return 0;
  int64_t age = static_cast<int64_t>(to / 10000) - from / 10000;
  if (from % 10000 >= to % 10000) --age;
  return static_cast<uint8_t>(std::clamp<int64_t>(age, 0, 255));
}

YORB_EXPORT TmRecord ElapsedTime(TmRecord start, TmRecord end) {
  TmRecord result{};
  const int64_t seconds = seconds_of(end) - seconds_of(start);
  if (seconds < 0) return result;
  const int64_t days = seconds / kSecondsPerDay;
  const int64_t rest = seconds - days * kSecondsPerDay;
  result.tm_mday = static_cast<int32_t>(days);
  result.tm_hour = static_cast<int32_t>(rest / 3600);
  result.tm_min = static_cast<int32_t>(rest % 3600 / 60);
  result.tm_sec = static_cast<int32_t>(rest % 60);
  return result;
}
