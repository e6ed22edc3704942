/*
 * Tables of worked cases check a signed day count, an age in whole years and the time elapsed
 * between two broken-down times. Dates go in as plain yyyymmdd numbers, so 10101 is 1 January of
 * year 1. DayCount works through a DateRecord and leaves the to-date in it, which is why each case
 * starts from a fresh zeroed record; the other two functions take values and return values.
 */
#include "common/util/date/date_distance.h"

#include <gtest/gtest.h>

#include "tests/common/util/date/record_helpers.h"

namespace {

using datetest::record_filled_with;

// The result is to minus from, so the start day is not counted: 20240101 to 20241231 gives 365 in
// a year of 366 days. From 28 February to 1 March is 2 days in 2000 but 1 in 1900, which has no
// leap day.
TEST(DayCount, SignedDaysBetweenDates) {
  const struct {
    uint32_t from, to;
    int32_t days;
  } cases[] = {
      {20240101, 20241231, 365}, {20241231, 20240101, -365}, {20230101, 20231231, 364},
      {20000228, 20000301, 2},   {19000228, 19000301, 1},    {10101, 99991231, 3652058},
      {20240315, 20240315, 0},
  };
  for (const auto& c : cases) {
    DateRecord rec = record_filled_with(0);
    EXPECT_EQ(DayCount(0, nullptr, &rec, c.from, c.to), c.days) << c.from << "-" << c.to;
    EXPECT_EQ(rec.InDate, c.to);
  }
}

// The anniversary itself does not count yet: 19900515 gives 29 on 20200515 and 30 a day later. A
// from-date whose year is 0, such as 515, gives 0. The last case spans 9998 years and must stop at
// 255, where a plain cast to uint8_t would give 14.
TEST(AgeCalcu, CountsAYearOnlyAfterTheAnniversary) {
  const struct {
    uint32_t from, to;
    uint8_t age;
  } cases[] = {
      {19900515, 20200515, 29},
      {19900515, 20200516, 30},
      {19900515, 20200514, 29},
      {0, 20200516, 0},
      {515, 20200516, 0},
      {20000229, 20240228, 23},
      {20000229, 20240301, 24},
      // A to-date before the from-date has no age rather than a wrapped one.
      {20200516, 20200516, 0},
      {20200516, 19900101, 0},
      {10101, 99991231, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(AgeCalcu(c.from, c.to), c.age) << c.from << "-" << c.to;
}

// The year is stored in full and months count from 1, unlike in the C library's struct tm. The
// last three fields get values other than 0 so that the test can see ElapsedTime clear them.
TmRecord at(int year, int month, int day, int hour, int minute, int second) {
  TmRecord t{};
  t.tm_year = year;
  t.tm_mon = month;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_wday = 3;
  t.tm_yday = 99;
  t.tm_isdst = 1;
  return t;
}

// Days are the largest unit: a span from March 2023 to March 2024 comes back as 366 days, with
// month and year still 0.
TEST(ElapsedTime, CountsAcrossDaysMonthsAndYears) {
  const struct {
    TmRecord start, end;
    int days, hours, minutes, seconds;
  } cases[] = {
      {at(2024, 3, 1, 10, 50, 0), at(2024, 3, 1, 11, 10, 0), 0, 0, 20, 0},
      {at(2024, 3, 1, 23, 59, 59), at(2024, 3, 2, 0, 0, 1), 0, 0, 0, 2},
      {at(2024, 3, 1, 10, 0, 0), at(2024, 3, 1, 10, 0, 0), 0, 0, 0, 0},
      // Across a month end, a leap day and a year end.
      {at(2024, 1, 31, 12, 0, 0), at(2024, 2, 1, 11, 0, 0), 0, 23, 0, 0},
      {at(2024, 2, 28, 0, 0, 0), at(2024, 3, 1, 0, 0, 0), 2, 0, 0, 0},
      {at(2023, 12, 31, 23, 0, 0), at(2024, 1, 1, 1, 30, 15), 0, 2, 30, 15},
      {at(2023, 3, 1, 0, 0, 0), at(2024, 3, 1, 0, 0, 0), 366, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TmRecord r = ElapsedTime(c.start, c.end);
    EXPECT_EQ(r.tm_mday, c.days);
    EXPECT_EQ(r.tm_hour, c.hours);
    EXPECT_EQ(r.tm_min, c.minutes);
    EXPECT_EQ(r.tm_sec, c.seconds);
    EXPECT_EQ(r.tm_mon, 0);
    EXPECT_EQ(r.tm_year, 0);
    EXPECT_EQ(r.tm_wday, 0);
    EXPECT_EQ(r.tm_yday, 0);
    EXPECT_EQ(r.tm_isdst, 0);
  }
}

// One second short is enough for an all-zero result, and so is an end on the leap day just before
// 1 March.
TEST(ElapsedTime, EndBeforeStartGivesZero) {
  const std::pair<TmRecord, TmRecord> cases[] = {
      {at(2024, 3, 1, 11, 10, 0), at(2024, 3, 1, 11, 9, 59)},
      {at(2024, 3, 1, 0, 0, 0), at(2024, 2, 29, 23, 59, 59)},
      {at(2024, 1, 1, 0, 0, 0), at(2023, 12, 31, 23, 0, 0)},
  };
  for (const auto& [start, end] : cases) {
    const TmRecord r = ElapsedTime(start, end);
    EXPECT_EQ(r.tm_mday, 0);
    EXPECT_EQ(r.tm_hour, 0);
    EXPECT_EQ(r.tm_min, 0);
    EXPECT_EQ(r.tm_sec, 0);
  }
}

}  // namespace
