/*
 * Checks the texts written for months and weekdays, both their spelling and how many bytes they
 * touch. Most tests fill a record or buffer with a known byte first, call the function, then look
 * for that byte where nothing should have been written. The numbers that choose the text are set
 * directly in the record, or passed as an argument to the MonthLetter pair.
 */
#include "common/util/date/date_names.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/util/date/record_helpers.h"

namespace {

using datetest::record_filled_with;

const char* const kNames[12] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
// September has four letters here but three in kLetters, so the two tables cannot stand in for
// each other.
const char* const kShort[12] = {"Jan", "Feb", "Mar",  "Apr", "May", "Jun",
                                "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
const char* const kLetters[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

TEST(MonthEngrish, NamesEveryMonthWithFourLettersForSeptember) {
  for (uint16_t m = 1; m <= 12; ++m) {
    DateRecord rec = record_filled_with(0);
    rec.Month = m;
    MonthEngrish(0, nullptr, &rec);
    EXPECT_STREQ(rec.MonthName, kNames[m - 1]);
    EXPECT_STREQ(rec.MonthShort, kShort[m - 1]);
  }
}

// Byte 4 of MonthShort is where the NUL of "Sept" would land, the furthest a short name reaches.
TEST(MonthEngrish, MonthOutsideTheYearChangesNothing) {
  for (uint16_t m : {0, 13, 0xFFFF}) {
    DateRecord rec = record_filled_with(0x41);
    rec.Month = m;
    MonthEngrish(0, nullptr, &rec);
    EXPECT_EQ(rec.MonthName[0], 0x41);
    EXPECT_EQ(rec.MonthShort[4], 0x41);
  }
}

// The 10 bytes compared are "May", its NUL and six filler bytes, so padding or clearing the field
// would fail.
TEST(MonthEngrish, BytesAfterTheNulKeepTheirValue) {
  DateRecord rec = record_filled_with('x');
  rec.Month = 5;
  MonthEngrish(0, nullptr, &rec);
  EXPECT_EQ(std::memcmp(rec.MonthName, "May\0xxxxxx", 10), 0);
  EXPECT_EQ(std::memcmp(rec.MonthShort, "May\0x", 5), 0);
}

// Comparing 4 bytes of "Mon" includes the NUL. HolidaySw keeps its filler because DayWeek stops at
// the weekday.
TEST(DayWeek, WritesOnlyTheTextsAndTheirNuls) {
  DateRecord rec = record_filled_with('x');
  rec.Serial = 1;  // a Monday
  DayWeek(0, nullptr, &rec);
  EXPECT_EQ(rec.WeekDay, 1);
  EXPECT_EQ(std::memcmp(rec.WeekName, "Monday\0xxx", 10), 0);
  EXPECT_EQ(std::memcmp(rec.WeekShort, "Mon", 4), 0);
  EXPECT_EQ(rec.HolidaySw, 'x');
}

TEST(MonthLetter, UpperCaseThreeLetterNamesUnderBothNames) {
  // The fourth byte compared is the NUL, and a[4] shows that nothing follows it.
  for (uint8_t m = 1; m <= 12; ++m) {
    char a[6] = "?????", b[6] = "?????";
    MonthLetter(m, a);
    MonthLetter3(m, b);
    EXPECT_EQ(std::memcmp(a, kLetters[m - 1], 4), 0);
    EXPECT_EQ(a[4], '?');
    EXPECT_STREQ(b, kLetters[m - 1]);
  }
  char untouched[5] = "????";
  MonthLetter(0, untouched);
  MonthLetter(13, untouched);
  EXPECT_STREQ(untouched, "????");
}

}  // namespace
