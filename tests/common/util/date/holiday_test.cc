/*
 * Checks the holiday flag and name that a date ends up with, against written-out answers for
 * chosen years and single days. A packed date goes through Gregory, which works out the weekday
 * and fills HolidaySw and HolidayName as well; one test calls Holiday directly on parts it sets
 * itself. The record and the law differ on Sundays: the record shows a flag and a blank name,
 * while legal_holiday still names the holiday. The year test therefore asks both, and uses one
 * table to judge them.
 */
#include "common/util/date/holiday.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/util/date/calendar.h"
#include "common/util/date/day_number.h"
#include "common/util/date/holiday_law.h"
#include "tests/common/util/date/record_helpers.h"

namespace {

namespace date = yorb::date;
using datetest::kBlankName;
using datetest::record_filled_with;

// A day that the law makes free, with its name as the record would show it on a weekday.
struct Day {
  uint32_t date;
  const char* name;  // the HolidayName text, blank-padded where the library pads
};

// Every day off of these years as the official calendar has them, Sundays
// that are holidays included (the record shows those as plain Sundays).
const uint16_t kYears[] = {1973, 1989, 2000, 2007, 2016, 2019, 2020, 2021, 2025, 2026, 2030};

// A substitute day repeats the name of the holiday it stands in for: 19730430 has the name of
// Sunday 29 April. It moves further on when the next days are holidays too: in 2020, 3 May is a
// Sunday and 4 and 5 May are taken, so 20200506 is named 憲法記念日. Trailing blanks matter, since
// names are compared as whole strings. A year added to kYears needs all its days here, because the
// first one missing stops the test.
const Day kDaysOff[] = {
    // 1973: the first substitute holidays, from 12 April (not yet for 11 February).
    {19730101, "正月        "}, {19730115, "成人の日"}, {19730211, "建国記念日  "},
    {19730321, "春分の日    "}, {19730429, "天皇誕生日  "}, {19730430, "天皇誕生日  "},
    {19730503, "憲法記念日  "}, {19730505, "こどもの日  "}, {19730915, "敬老の日"},
    {19730923, "秋分の日    "}, {19730924, "秋分の日    "}, {19731010, "体育の日"},
    {19731103, "文化の日    "}, {19731123, "勤労感謝の日"},
    // 1989: 大喪の礼, みどりの日, the emperor's birthday moves to December.
    {19890101, "正月        "}, {19890102, "正月        "}, {19890115, "成人の日"},
    {19890116, "成人の日"}, {19890211, "建国記念日  "}, {19890224, "大喪の礼"},
    {19890321, "春分の日    "}, {19890429, "みどりの日  "}, {19890503, "憲法記念日  "},
    {19890504, "国民の休日"}, {19890505, "こどもの日  "}, {19890915, "敬老の日"},
    {19890923, "秋分の日    "}, {19891010, "体育の日"}, {19891103, "文化の日    "},
    {19891123, "勤労感謝の日"}, {19891223, "天皇誕生日  "},
    // 2000: the first Happy Mondays.
    {20000101, "正月        "}, {20000110, "成人の日"}, {20000211, "建国記念日  "},
    {20000320, "春分の日    "}, {20000429, "みどりの日  "}, {20000503, "憲法記念日  "},
    {20000504, "国民の休日"}, {20000505, "こどもの日  "}, {20000720, "海の日"},
    {20000915, "敬老の日"}, {20000923, "秋分の日    "}, {20001009, "体育の日"},
    {20001103, "文化の日    "}, {20001123, "勤労感謝の日"}, {20001223, "天皇誕生日  "},
    // 2007: 昭和の日, みどりの日 on 4 May.
    {20070101, "正月        "}, {20070108, "成人の日"}, {20070211, "建国記念日  "},
    {20070212, "建国記念日  "}, {20070321, "春分の日    "}, {20070429, "昭和の日    "},
    {20070430, "昭和の日    "}, {20070503, "憲法記念日  "}, {20070504, "みどりの日  "},
    {20070505, "こどもの日  "}, {20070716, "海の日"}, {20070917, "敬老の日"},
    {20070923, "秋分の日    "}, {20070924, "秋分の日    "}, {20071008, "体育の日"},
    {20071103, "文化の日    "}, {20071123, "勤労感謝の日"}, {20071223, "天皇誕生日  "},
    {20071224, "天皇誕生日  "},
    // 2016: the first 山の日.
    {20160101, "正月        "}, {20160111, "成人の日"}, {20160211, "建国記念日  "},
    {20160320, "春分の日    "}, {20160321, "春分の日    "}, {20160429, "昭和の日    "},
    {20160503, "憲法記念日  "}, {20160504, "みどりの日  "}, {20160505, "こどもの日  "},
    {20160718, "海の日"}, {20160811, "山の日      "}, {20160919, "敬老の日"},
    {20160922, "秋分の日    "}, {20161010, "体育の日"}, {20161103, "文化の日    "},
    {20161123, "勤労感謝の日"}, {20161223, "天皇誕生日  "},
    // 2019: the accession; no emperor's birthday.
    {20190101, "正月        "}, {20190114, "成人の日"}, {20190211, "建国記念日  "},
    {20190321, "春分の日    "}, {20190429, "昭和の日    "}, {20190430, "即位記念日"},
    {20190501, "即位記念日"}, {20190502, "即位記念日"}, {20190503, "憲法記念日  "},
    {20190504, "みどりの日  "}, {20190505, "こどもの日  "}, {20190506, "こどもの日  "},
    {20190715, "海の日"}, {20190811, "山の日      "}, {20190812, "山の日      "},
    {20190916, "敬老の日"}, {20190923, "秋分の日    "}, {20191014, "体育の日"},
    {20191022, "即位の礼"}, {20191103, "文化の日    "}, {20191104, "文化の日    "},
    {20191123, "勤労感謝の日"},
    // 2020: the birthday on 23 February, the Olympic moves.
    {20200101, "正月        "}, {20200113, "成人の日"}, {20200211, "建国記念日  "},
    {20200223, "天皇誕生日  "}, {20200224, "天皇誕生日  "}, {20200320, "春分の日    "},
    {20200429, "昭和の日    "}, {20200503, "憲法記念日  "}, {20200504, "みどりの日  "},
    {20200505, "こどもの日  "}, {20200506, "憲法記念日  "}, {20200723, "海の日"},
    {20200724, "スポーツの日"}, {20200810, "山の日      "}, {20200921, "敬老の日"},
    {20200922, "秋分の日    "}, {20201103, "文化の日    "}, {20201123, "勤労感謝の日"},
    // 2021: the Olympic moves again.
    {20210101, "正月        "}, {20210111, "成人の日"}, {20210211, "建国記念日  "},
    {20210223, "天皇誕生日  "}, {20210320, "春分の日    "}, {20210429, "昭和の日    "},
    {20210503, "憲法記念日  "}, {20210504, "みどりの日  "}, {20210505, "こどもの日  "},
    {20210722, "海の日"}, {20210723, "スポーツの日"}, {20210808, "山の日      "},
    {20210809, "山の日      "}, {20210920, "敬老の日"}, {20210923, "秋分の日    "},
    {20211103, "文化の日    "}, {20211123, "勤労感謝の日"},
    // 2025.
    {20250101, "正月        "}, {20250113, "成人の日"}, {20250211, "建国記念日  "},
    {20250223, "天皇誕生日  "}, {20250224, "天皇誕生日  "}, {20250320, "春分の日    "},
    {20250429, "昭和の日    "}, {20250503, "憲法記念日  "}, {20250504, "みどりの日  "},
    {20250505, "こどもの日  "}, {20250506, "みどりの日  "}, {20250721, "海の日"},
    {20250811, "山の日      "}, {20250915, "敬老の日"}, {20250923, "秋分の日    "},
    {20251013, "スポーツの日"}, {20251103, "文化の日    "}, {20251123, "勤労感謝の日"},
    {20251124, "勤労感謝の日"},
    // 2026: a citizens' holiday in September.
    {20260101, "正月        "}, {20260112, "成人の日"}, {20260211, "建国記念日  "},
    {20260223, "天皇誕生日  "}, {20260320, "春分の日    "}, {20260429, "昭和の日    "},
    {20260503, "憲法記念日  "}, {20260504, "みどりの日  "}, {20260505, "こどもの日  "},
    {20260506, "憲法記念日  "}, {20260720, "海の日"}, {20260811, "山の日      "},
    {20260921, "敬老の日"}, {20260922, "国民の休日"}, {20260923, "秋分の日    "},
    {20261012, "スポーツの日"}, {20261103, "文化の日    "}, {20261123, "勤労感謝の日"},
    // 2030: equinox days by the formula.
    {20300101, "正月        "}, {20300114, "成人の日"}, {20300211, "建国記念日  "},
    {20300223, "天皇誕生日  "}, {20300320, "春分の日    "}, {20300429, "昭和の日    "},
    {20300503, "憲法記念日  "}, {20300504, "みどりの日  "}, {20300505, "こどもの日  "},
    {20300506, "こどもの日  "}, {20300715, "海の日"}, {20300811, "山の日      "},
    {20300812, "山の日      "}, {20300916, "敬老の日"}, {20300923, "秋分の日    "},
    {20301014, "スポーツの日"}, {20301103, "文化の日    "}, {20301104, "文化の日    "},
    {20301123, "勤労感謝の日"},
};

// Filling with 'x' first makes a flag or name that Gregory failed to write show up as a mismatch
// instead of passing as a zero or an empty text.
DateRecord gregory(uint32_t yyyymmdd) {
  DateRecord rec = record_filled_with('x');
  rec.InDate = yyyymmdd;
  Gregory(0, nullptr, &rec);
  return rec;
}

// Days missing from the table are checked as well: they must have no flag and a blank name, so a
// holiday too many fails just like one too few.
TEST(Holiday, EveryDayOfTheChosenYears) {
  std::map<uint32_t, std::string> off;
  for (const auto& d : kDaysOff) off[d.date] = d.name;
  for (uint16_t year : kYears) {
    int holidays = 0;
    for (uint32_t s = date::day_number(year, 1, 1); s <= date::day_number(year, 12, 31); ++s) {
      const date::Ymd d = date::date_of_day_number(s);
      const uint32_t ymd = date::join_date(d.year, d.month, d.day);
      const DateRecord rec = gregory(ymd);
      const auto found = off.find(ymd);
      const bool listed = found != off.end();
      holidays += listed;
      // Sunday is tested before the table because it overrides it: 20190505 is listed as こどもの日,
      // yet the record has only the flag, and the name appears on the substitute day, 20190506.
      if (rec.WeekDay == 0) {
        EXPECT_EQ(rec.HolidaySw, 1) << ymd;
        EXPECT_STREQ(rec.HolidayName, kBlankName) << ymd;
      } else {
        EXPECT_EQ(rec.HolidaySw, listed ? 1 : 0) << ymd;
        EXPECT_STREQ(rec.HolidayName, listed ? found->second.c_str() : kBlankName) << ymd;
      }
      // The law's answer, Sundays included.
      const auto legal = date::legal_holiday(d);
      // This has to stop the test on a mismatch, since the name check below reads through legal
      // and must not do so when it is empty.
      ASSERT_EQ(legal.has_value(), listed) << ymd;
      if (listed) {
        const std::string name = found->second;
        // The law's name may lack the blanks that pad the table's text, so only as many bytes as
        // the law's name has are compared.
        EXPECT_EQ(name.substr(0, std::strlen(legal->name)), legal->name) << ymd;
      }
    }
    // The count includes holidays on Sundays. The smallest year in the table is 1973 with 14
    // entries, so a year with fewer matches has lost rows.
    EXPECT_GE(holidays, 14) << year;
  }
}

// Short names such as 正月 are filled up with blanks, while 成人の日 ends with a NUL straight after its
// last character. The expected text has a NUL inside it, where a string compare would stop, so the
// bytes are compared by length.
TEST(Holiday, NamesArePaddedOrEndedAsWritten) {
  DateRecord rec = gregory(20250101);
  EXPECT_EQ(std::memcmp(rec.HolidayName, "正月        \0", 13), 0);
  rec = gregory(20250113);
  EXPECT_EQ(std::memcmp(rec.HolidayName, "成人の日\0   \0", 13), 0);
}

// The flag is held apart from the name because a Sunday has flag 1 with a blank name, as 20240922
// does.
struct Example {
  uint32_t date;
  uint8_t flag;
  const char* name;
};

// Days whose answers the law settles differently from a fixed rule table.
const Example kExamples[] = {
    {20240212, 1, "建国記念日  "}, {20240213, 0, kBlankName},       {20240320, 1, "春分の日    "},
    {20260320, 1, "春分の日    "}, {20260321, 0, kBlankName},       {20240922, 1, kBlankName},
    {20240923, 1, "秋分の日    "}, {20240108, 1, "成人の日"},       {19990111, 0, kBlankName},
    {19990115, 1, "成人の日"},     {20150922, 1, "国民の休日"},     {20190501, 1, "即位記念日"},
    {20190427, 0, kBlankName},     {20250811, 1, "山の日      "},   {20251223, 0, kBlankName},
    {20190223, 0, kBlankName},     {20191223, 0, kBlankName},       {20250102, 0, kBlankName},
    {20090922, 1, "国民の休日"},   {20080506, 1, "みどりの日  "},   {19880504, 1, "国民の休日"},
    {19850504, 0, kBlankName},     {19590410, 1, "結婚の儀"},       {19901112, 1, "即位の礼"},
    {19930609, 1, "結婚の儀"},     {19970721, 1, "海の日"},         {19970720, 1, kBlankName},
    {19480429, 0, kBlankName},     {19480923, 1, "秋分の日    "},   {19731224, 0, kBlankName},
};

// Many cases come in pairs around a change. The Monday 19990111 is an ordinary day and 19990115
// the holiday, because the move to a Monday shows only from 2000. Both 20190223 and 20191223 are
// ordinary days, as 2019 has no emperor's birthday. 20150922 is free only because it lies between
// two holidays, and 19850504 is not free although 19880504 is. On 19970720 the holiday falls on a
// Sunday, so its name appears on the 21st.
TEST(Holiday, LawSettlesWhatAFixedTableGetsWrong) {
  for (const auto& e : kExamples) {
    const DateRecord rec = gregory(e.date);
    EXPECT_EQ(rec.HolidaySw, e.flag) << e.date;
    EXPECT_STREQ(rec.HolidayName, e.name) << e.date;
  }
}

TEST(Holiday, InvalidDateIsNoHoliday) {
  // Gregory counts 2023-02-30 on into March; the day itself is no holiday.
  DateRecord rec = gregory(20230230);
  // The day counted on to is Thursday 2 March, so no Sunday flag gets in the way.
  EXPECT_EQ(rec.HolidaySw, 0);
  rec = record_filled_with(0);
  // Gregory is left out here, so the parts and the weekday are set by hand. WeekDay 3 is a
  // Wednesday; with 0 the flag could come from the Sunday rule and would say nothing about month
  // 13. The name must be written as blanks, not left as the zeros it started with.
  rec.InYear = 2024;
  rec.InMonth = 13;
  rec.InDay = 1;
  rec.WeekDay = 3;
  Holiday(0, nullptr, &rec);
  EXPECT_EQ(rec.HolidaySw, 0);
  EXPECT_STREQ(rec.HolidayName, kBlankName);
}

}  // namespace
