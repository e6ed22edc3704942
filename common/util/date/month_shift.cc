// Month shifts on yyyymmdd numbers.
#include "common/util/date/month_shift.h"

#include <limits>

#include "common/util/date/calendar.h"

namespace {

namespace date = yorb::date;

uint32_t shift_months(uint32_t yyyymmdd, int64_t months) {
  const date::Ymd from = date::split_date(yyyymmdd);
  const int64_t index = static_cast<int64_t>(from.year) * 12 + from.month - 1 + months;
  if (index < 12) return 0;
  const uint64_t year = static_cast<uint64_t>(index / 12);
  const uint32_t month = static_cast<uint32_t>(index % 12 + 1);
  const bool month_end = from.month >= 1 && from.month <= 12 && from.year >= 1 &&
                         from.day == date::month_length(from.year, from.month);
  const uint64_t day = month_end ? 31 : from.day;
  const uint64_t target = (year * 100 + month) * 100 + day;
  if (target > std::numeric_limits<uint32_t>::max()) return 0;
  // Day 31 of a shorter month (and any day the month lacks) comes back to
  // the month's last day.
  return date::last_valid_date_at_or_before(static_cast<uint32_t>(target));
}

}  // namespace

YORB_EXPORT uint32_t MonthLater(uint32_t date, uint8_t months) {
  return shift_months(date, months);
}

YORB_EXPORT uint32_t MonthBefore(uint32_t date, uint8_t months) {
  return shift_months(date, -static_cast<int64_t>(months));
}
