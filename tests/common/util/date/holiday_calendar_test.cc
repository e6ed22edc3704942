// Every day from 1948 to 2050 against the calendar of days off that
// scripts/holiday_calendar.py builds from the law on its own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/util/date/calendar.h"
#include "common/util/date/day_number.h"
#include "tests/common/util/date/record_helpers.h"

namespace {

namespace date = yorb::date;

// A listed day off, Sundays included; the name must match HolidayName exactly.
struct DayOff {
  uint32_t date;
  const char* name;
};

const DayOff kCalendar[] = {
#include "tests/common/util/date/holiday_calendar.inc"
};

TEST(HolidayCalendar, EveryDayFrom1948To2050) {
  std::map<uint32_t, std::string> off;
  for (const auto& d : kCalendar) off[d.date] = d.name;
  DateRecord rec = datetest::record_filled_with(0);
  size_t days_off_seen = 0;
  for (uint32_t s = date::day_number(1948, 1, 1); s <= date::day_number(2050, 12, 31); ++s) {
    // The one record is reused for the whole walk, so Julian has to rewrite the holiday fields on
    // each day, or yesterday's name would remain.
    rec.Serial = s;
    Julian(0, nullptr, &rec);
    const auto found = off.find(rec.InDate);
    const bool listed = found != off.end();
    days_off_seen += listed;
    // A Sunday has the flag set whether listed or not, but its name stays blank even when a
    // holiday falls on it.
    ASSERT_EQ(rec.HolidaySw, listed || rec.WeekDay == 0 ? 1 : 0) << rec.InDate;
    const char* name = listed && rec.WeekDay != 0 ? found->second.c_str() : datetest::kBlankName;
    ASSERT_STREQ(rec.HolidayName, name) << rec.InDate;
  }
  // Equal counts show that the walk met each listed date, so none lies outside the range.
  EXPECT_EQ(days_off_seen, off.size());
}

}  // namespace
