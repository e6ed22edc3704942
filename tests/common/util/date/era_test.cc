/*
 * Checks the conversion between Gregorian dates and Japanese era dates in both directions.
 * ChrToJpn reads Date and fills the Era fields and the split Gregorian parts; JpnToChr reads
 * EraCode and EraDate and fills Date. An era date is packed like a Gregorian one, with the era
 * year in front, so 310430 is 30 April of year 31. The round trip at the end feeds the output of
 * one function to the other through the same record.
 */
#include "common/util/date/era.h"

#include <gtest/gtest.h>

#include "common/util/date/calendar.h"
#include "tests/common/util/date/record_helpers.h"

namespace {

using datetest::record_filled_with;

// The codes do not follow the order of the eras: by date they run 4, 3, 1, 2, 6. With code 0 the
// era year is simply the Gregorian year.
struct EraCase {
  uint32_t date;
  uint16_t code;
  uint16_t era_year;
};

// Both sides of each era's first day.
const EraCase kBoundaries[] = {
    {18680908, 0, 1868}, {18680909, 4, 1}, {19120729, 4, 45}, {19120730, 3, 1},
    {19261224, 3, 15},   {19261225, 1, 1}, {19890107, 1, 64}, {19890108, 2, 1},
    {20190430, 2, 31},   {20190501, 6, 1}, {20371231, 6, 19}, {20380101, 6, 20},
    {21180101, 6, 100},  {10101, 0, 1},
};

// An era's first calendar year counts as year 1, however short: 1989 is year 1 of code 2, so 2019
// is 2019 - 1989 + 1 = 31. The change falls on a day, which is why 20190430 and 20190501 differ in
// code and year.
TEST(ChrToJpn, EraBoundariesOnBothSidesOfEachFirstDay) {
  for (const auto& c : kBoundaries) {
    DateRecord rec = record_filled_with(0);
    rec.Date = c.date;
    ChrToJpn(0, nullptr, &rec);
    EXPECT_EQ(rec.EraCode, c.code) << c.date;
    EXPECT_EQ(rec.EraYear, c.era_year) << c.date;
    EXPECT_EQ(rec.EraMonth, c.date / 100 % 100) << c.date;
    EXPECT_EQ(rec.EraDay, c.date % 100) << c.date;
    EXPECT_EQ(rec.EraDate, c.era_year * 10000u + c.date % 10000) << c.date;
    EXPECT_EQ(rec.Year, c.date / 10000) << c.date;
    EXPECT_EQ(rec.Month, c.date / 100 % 100) << c.date;
    EXPECT_EQ(rec.Day, c.date % 100) << c.date;
  }
}

// Before 明治 there is no era: code 0, never 平成.
TEST(ChrToJpn, DateBeforeTheFirstEraHasNoEra) {
  DateRecord rec = record_filled_with(0);
  rec.Date = 18680908;
  ChrToJpn(0, nullptr, &rec);
  EXPECT_EQ(rec.EraCode, 0);
  EXPECT_EQ(rec.EraDate, 18680908u);
}

struct BackCase {
  uint16_t code;
  uint32_t era_date;
  uint32_t date;
};

const BackCase kBack[] = {
    {2, 310430, 20190430},
    {6, 10501, 20190501},
    {1, 640107, 19890107},
    {3, 10730, 19120730},
    {4, 450729, 19120729},
    {1, 11225, 19261225},
    {2, 10108, 19890108},
    // 令和 years of any size stay 令和.
    {6, 200101, 20380101},
    {6, 990101, 21170101},
    {6, 1000101, 21180101},
    // The era's boundaries are not checked.
    {2, 350101, 20230101},
};

// The era year is added to the era's first year less one: code 2 with year 35 gives 1988 + 35 =
// 2023, although that era ended in 2019. The era fields must survive the call.
TEST(JpnToChr, EraDatesToGregorian) {
  for (const auto& c : kBack) {
    DateRecord rec = record_filled_with(0);
    rec.EraCode = c.code;
    rec.EraDate = c.era_date;
    JpnToChr(0, nullptr, &rec);
    EXPECT_EQ(rec.Date, c.date) << c.code << "/" << c.era_date;
    EXPECT_EQ(rec.EraCode, c.code);
    EXPECT_EQ(rec.EraDate, c.era_date);
    EXPECT_EQ(rec.EraYear, c.era_date / 10000);
    EXPECT_EQ(rec.EraMonth, c.era_date / 100 % 100);
    EXPECT_EQ(rec.EraDay, c.era_date % 100);
    EXPECT_EQ(rec.Year, c.date / 10000);
    EXPECT_EQ(rec.Month, c.date / 100 % 100);
    EXPECT_EQ(rec.Day, c.date % 100);
  }
}

// An unknown code clears both packed dates, but the parts already split from 120304 remain, so
// Year is 12 and Month is 3.
TEST(JpnToChr, UnknownCodeOrNoEraDateGivesNoDate) {
  for (uint16_t code : {0, 5, 7, 99}) {
    DateRecord rec = record_filled_with(0);
    rec.EraCode = code;
    rec.EraDate = 120304;
    JpnToChr(0, nullptr, &rec);
    EXPECT_EQ(rec.Date, 0u) << code;
    EXPECT_EQ(rec.EraDate, 0u) << code;
    EXPECT_EQ(rec.Year, 12) << code;
    EXPECT_EQ(rec.Month, 3) << code;
  }
  DateRecord rec = record_filled_with(0);
  rec.EraCode = 2;
  rec.EraDate = 0;
  JpnToChr(0, nullptr, &rec);
  EXPECT_EQ(rec.Date, 0u);
  EXPECT_EQ(rec.Year, 0);
}

TEST(JpnToChr, RoundTripOfEveryDayOfTheEras) {
  namespace date = yorb::date;
  // The walk starts on the first day that has an era, since JpnToChr turns code 0 into no date.
  const uint32_t first = date::day_number(1868, 9, 9);
  const uint32_t last = date::day_number(2100, 12, 31);
  for (uint32_t serial = first; serial <= last; ++serial) {
    const date::Ymd d = date::date_of_day_number(serial);
    DateRecord rec = record_filled_with(0);
    rec.Date = date::join_date(d.year, d.month, d.day);
    ChrToJpn(0, nullptr, &rec);
    const uint32_t era_date = rec.EraDate;
    // Date is cleared so that the check sees a rebuilt value; EraCode and EraDate stay in place as
    // the input.
    rec.Date = 0;
    JpnToChr(0, nullptr, &rec);
    ASSERT_EQ(rec.Date, date::join_date(d.year, d.month, d.day));
    ASSERT_EQ(rec.EraDate, era_date);
  }
}

}  // namespace
