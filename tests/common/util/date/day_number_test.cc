/*
 * Checks the conversions between a packed date and a running day number, where day 1 is 1 January
 * of year 1. Gregory goes from InDate to Serial and the weekday fields, and Julian goes from
 * Serial back to InDate. TrueDate starts from Date instead, corrects it and leaves the In group
 * describing the corrected day. The record carries both input and output, so tests reset it or
 * clear a field before a call whose result must not be a leftover. Some expected values come from
 * the yorb::date helpers, the others are written out.
 */
#include "common/util/date/day_number.h"

#include <gtest/gtest.h>

#include <string>

#include "common/util/date/calendar.h"
#include "tests/common/util/date/record_helpers.h"

namespace {

using datetest::record_filled_with;

// One date with the expected day number and weekday texts. Weekdays count from Sunday as 0, which
// matches the day number modulo 7: day 1 is a Monday and gives 1.
struct SerialCase {
  uint32_t date;
  uint32_t serial;
  uint8_t weekday;
  const char* kanji;
  const char* name;
  const char* short_name;
};

// Day numbers as counted in the proleptic Gregorian calendar from 0001-01-01.
const SerialCase kSerials[] = {
    {10101, 1, 1, "月", "Monday", "Mon"},
    {11231, 365, 1, "月", "Monday", "Mon"},
    {20101, 366, 2, "火", "Tuesday", "Tue"},
    {40229, 1155, 0, "日", "Sunday", "Sun"},
    {1000301, 36219, 1, "月", "Monday", "Mon"},
    {16000229, 584082, 2, "火", "Tuesday", "Tue"},
    {17000228, 620606, 0, "日", "Sunday", "Sun"},
    {17000301, 620607, 1, "月", "Monday", "Mon"},
    {19000228, 693654, 3, "水", "Wednesday", "Wed"},
    {19000301, 693655, 4, "木", "Thursday", "Thu"},
    {19700101, 719163, 4, "木", "Thursday", "Thu"},
    {20000229, 730179, 2, "火", "Tuesday", "Tue"},
    {20000301, 730180, 3, "水", "Wednesday", "Wed"},
    {20240301, 738946, 5, "金", "Friday", "Fri"},
    {21000301, 766704, 1, "月", "Monday", "Mon"},
    {99991231, 3652059, 5, "金", "Friday", "Fri"},
    // Days past the end of a month count on into the next.
    {20230229, 738580, 3, "水", "Wednesday", "Wed"},
    {20230230, 738581, 4, "木", "Thursday", "Thu"},
};

// The parts must come back as they were given, even for 20230230: InMonth stays 2 and InDay 30
// while Serial counts on to 2 March.
TEST(Gregory, DayNumbersAndWeekdaysAcrossCalendarEdges) {
  for (const auto& c : kSerials) {
    DateRecord rec = record_filled_with(0);
    rec.InDate = c.date;
    Gregory(0, "test", &rec);
    EXPECT_EQ(rec.InYear, c.date / 10000) << c.date;
    EXPECT_EQ(rec.InMonth, c.date / 100 % 100) << c.date;
    EXPECT_EQ(rec.InDay, c.date % 100) << c.date;
    EXPECT_EQ(rec.Serial, c.serial) << c.date;
    EXPECT_EQ(rec.WeekDay, c.weekday) << c.date;
    EXPECT_STREQ(rec.WeekKanji, c.kanji) << c.date;
    EXPECT_STREQ(rec.WeekName, c.name) << c.date;
    EXPECT_STREQ(rec.WeekShort, c.short_name) << c.date;
  }
}

// Both dates share one day number, yet InDate keeps the impossible date. Gregory does not correct
// its input; that is left to TrueDate.
TEST(Gregory, FebruaryTheTwentyNinthOfACommonYearIsTheFirstOfMarch) {
  DateRecord a = record_filled_with(0), b = record_filled_with(0);
  a.InDate = 20230229;
  b.InDate = 20230301;
  Gregory(0, nullptr, &a);
  Gregory(0, nullptr, &b);
  EXPECT_EQ(a.Serial, b.Serial);
  EXPECT_EQ(a.InDate, 20230229u);
}

// The filler 0x5A shows which fields were reached: the three parts are overwritten, while Serial,
// WeekDay and HolidaySw keep it. The three dates have a zero day (20240001 has a zero month
// instead) or, for 1231, a zero year.
TEST(Gregory, ZeroPartStopsAfterTheSplit) {
  for (uint32_t date : {20240001u, 20241200u, 1231u}) {
    DateRecord rec = record_filled_with(0x5A);
    rec.InDate = date;
    Gregory(0, nullptr, &rec);
    EXPECT_EQ(rec.InYear, date / 10000);
    EXPECT_EQ(rec.InMonth, date / 100 % 100);
    EXPECT_EQ(rec.InDay, date % 100);
    EXPECT_EQ(rec.Serial, 0x5A5A5A5Au) << date;
    EXPECT_EQ(rec.WeekDay, 0x5A) << date;
    EXPECT_EQ(rec.HolidaySw, 0x5A) << date;
  }
}

// The result 10100 is not a valid date, but it is the defined answer for day number 0 and must not
// wrap below it.
TEST(Julian, DayNumberZeroIsDayZeroOfYearOne) {
  DateRecord rec = record_filled_with(0);
  rec.Serial = 0;
  Julian(0, nullptr, &rec);
  EXPECT_EQ(rec.InDate, 10100u);
  EXPECT_EQ(rec.InYear, 1);
  EXPECT_EQ(rec.InMonth, 1);
  EXPECT_EQ(rec.InDay, 0);
}

// Walks whole years day by day with a plain counter and checks both
// directions against it.
TEST(Julian, GivesBackEveryDateAroundTheCenturies) {
  // Each start year leads into a century or the end of the range: 1899 runs through 1900, which is
  // no leap year, and 1999 through 2000, which is one.
  for (uint32_t first_year : {1u, 399u, 1599u, 1699u, 1899u, 1999u, 2099u, 9997u}) {
    yorb::date::Ymd d{first_year, 1, 1};
    uint32_t serial = yorb::date::day_number(first_year, 1, 1);
    // 3 * 366 steps cover at least three whole years. The test on the year ends the last run after
    // 31 December 9999, before the date needs a ninth digit.
    for (int i = 0; i < 3 * 366 && d.year <= 9999; ++i, ++serial) {
      const uint32_t date = (d.year * 100 + d.month) * 100 + d.day;
      DateRecord rec = record_filled_with(0);
      rec.Serial = serial;
      Julian(0, nullptr, &rec);
      ASSERT_EQ(rec.InDate, date) << serial;
      // Clearing Serial forces Gregory to work it out again from the InDate that Julian has just
      // left in the record.
      rec.Serial = 0;
      Gregory(0, nullptr, &rec);
      ASSERT_EQ(rec.Serial, serial) << date;
      if (++d.day > yorb::date::month_length(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
          d.month = 1;
          ++d.year;
        }
      }
    }
  }
}

struct TrueDateCase {
  uint32_t in;
  uint32_t out;
};

// A day too large falls back to the end of its month, and a zero day or month to the end of the
// one before: 20230100 gives 20221231. A month above 12 gives 31 December, so 20239999 becomes
// 20231231.
const TrueDateCase kTrueDates[] = {
    {20230231, 20230228}, {20240231, 20240229}, {20230229, 20230228}, {20230431, 20230430},
    {20230100, 20221231}, {20230000, 20221231}, {20231300, 20231231}, {20239999, 20231231},
    {20230615, 20230615}, {10101, 10101},       {99991231, 99991231}, {99999999, 99991231},
    {19000229, 19000228}, {20000229, 20000229}, {10131, 10131},       {10200, 10131},
};

TEST(TrueDate, MovesBackToTheLargestValidDate) {
  for (const auto& c : kTrueDates) {
    DateRecord rec = record_filled_with(0);
    rec.Date = c.in;
    TrueDate(0, nullptr, &rec);
    EXPECT_EQ(rec.Date, c.out) << c.in;
    // The In group describes the result.
    EXPECT_EQ(rec.InDate, c.out) << c.in;
    EXPECT_EQ(rec.Serial, yorb::date::day_number(c.out / 10000, c.out / 100 % 100, c.out % 100))
        << c.in;
    EXPECT_EQ(rec.InDay, c.out % 100) << c.in;
  }
}

// The whole record is compared with an identically filled copy, so a write to any field would
// show.
TEST(TrueDate, DateZeroIsLeftAlone) {
  DateRecord rec = record_filled_with(0x33);
  rec.Date = 0;
  TrueDate(0, nullptr, &rec);
  const DateRecord untouched = [] {
    DateRecord r = record_filled_with(0x33);
    r.Date = 0;
    return r;
  }();
  EXPECT_EQ(std::memcmp(&rec, &untouched, sizeof rec), 0);
}

// Below 00010101 there is no valid date to fall back to: the date becomes 0
// instead of wrapping round to a huge number.
TEST(TrueDate, NumberBelowTheFirstDayBecomesNoDate) {
  // 10100 is the day before the first valid date, and 9999 has year 0 with month and day 99; both
  // end as 0 in Date and InDate.
  for (uint32_t in : {1u, 99u, 100u, 10100u, 9999u}) {
    DateRecord rec = record_filled_with(0x11);
    rec.Date = in;
    TrueDate(0, nullptr, &rec);
    EXPECT_EQ(rec.Date, 0u) << in;
    EXPECT_EQ(rec.InDate, 0u) << in;
  }
}

// The year is read from InYear, not from a packed date. Years divisible by 100 count only when 400
// divides them too: 1900 and 2100 fail, 1600 and 2000 pass.
TEST(LeapYear, GregorianRule) {
  const std::pair<uint16_t, BOOL> cases[] = {{1900, FALSE}, {2000, TRUE}, {2024, TRUE},
                                             {2023, FALSE}, {1600, TRUE}, {2100, FALSE},
                                             {4, TRUE},     {1, FALSE}};
  for (const auto& [year, leap] : cases) {
    DateRecord rec = record_filled_with(0);
    rec.InYear = year;
    EXPECT_EQ(LeapYear(0, nullptr, &rec), leap) << year;
  }
}

}  // namespace
