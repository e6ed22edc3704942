// The date records that cross modules: the 83-byte record every calendar
// function works on, and the nine-word broken-down time that Today fills.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Two independent dates live here: the `Date` group (eras, splitting, month
// names) and the `In` group (day numbers, weekdays, holidays). Texts are
// NUL-terminated; bytes after a NUL keep whatever they held.
struct DateRecord {
  uint32_t Date;  // yyyymmdd
  uint16_t Year;
  uint16_t Month;
  uint16_t Day;
  uint32_t EraDate;  // era year * 10000 + month * 100 + day
  uint16_t EraCode;  // 4 明治, 3 大正, 1 昭和, 2 平成, 6 令和, 0 none
  uint16_t EraYear;
  uint16_t EraMonth;
  uint16_t EraDay;
  uint32_t InDate;  // yyyymmdd
  uint16_t InYear;
  uint16_t InMonth;
  uint16_t InDay;
  uint32_t Serial;  // day number: 1 is 1 January of year 1
  uint8_t WeekDay;  // 0 Sunday ... 6 Saturday
  char WeekKanji[3];
  uint8_t HolidaySw;  // 1 on a Sunday or a holiday
  char HolidayName[13];
  char MonthName[10];
  char MonthShort[5];
  char WeekName[10];
  char WeekShort[4];
};

// The C library's broken-down time as the suite keeps it: nine 32-bit
// integers, but with the month counted 1-12 and the year in full.
struct TmRecord {
  int32_t tm_sec;
  int32_t tm_min;
  int32_t tm_hour;
  int32_t tm_mday;
  int32_t tm_mon;
  int32_t tm_year;
  int32_t tm_wday;
  int32_t tm_yday;
  int32_t tm_isdst;
};

#pragma pack(pop)

static_assert(sizeof(DateRecord) == 83);
static_assert(offsetof(DateRecord, Date) == 0);
static_assert(offsetof(DateRecord, Year) == 4);
static_assert(offsetof(DateRecord, Month) == 6);
static_assert(offsetof(DateRecord, Day) == 8);
static_assert(offsetof(DateRecord, EraDate) == 10);
static_assert(offsetof(DateRecord, EraCode) == 14);
static_assert(offsetof(DateRecord, EraYear) == 16);
static_assert(offsetof(DateRecord, EraMonth) == 18);
static_assert(offsetof(DateRecord, EraDay) == 20);
static_assert(offsetof(DateRecord, InDate) == 22);
static_assert(offsetof(DateRecord, InYear) == 26);
static_assert(offsetof(DateRecord, InMonth) == 28);
static_assert(offsetof(DateRecord, InDay) == 30);
static_assert(offsetof(DateRecord, Serial) == 32);
static_assert(offsetof(DateRecord, WeekDay) == 36);
static_assert(offsetof(DateRecord, WeekKanji) == 37);
static_assert(offsetof(DateRecord, HolidaySw) == 40);
static_assert(offsetof(DateRecord, HolidayName) == 41);
static_assert(offsetof(DateRecord, MonthName) == 54);
static_assert(offsetof(DateRecord, MonthShort) == 64);
static_assert(offsetof(DateRecord, WeekName) == 69);
static_assert(offsetof(DateRecord, WeekShort) == 79);

static_assert(sizeof(TmRecord) == 36);
static_assert(offsetof(TmRecord, tm_mday) == 12);
static_assert(offsetof(TmRecord, tm_isdst) == 32);
