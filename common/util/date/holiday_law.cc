// Japan's days off by law, table-driven: each national holiday with the
// years its rule was in force.
#include "common/util/date/holiday_law.h"

#include "common/util/date/equinox.h"

namespace yorb::date {

namespace {

constexpr uint32_t kActInForce = 19480720;
constexpr uint32_t kSubstitutesFrom = 19730412;
constexpr uint32_t kCitizensHolidaysFrom = 19851227;
// From 2007 a substitute is the first day after the Sunday that is no
// national holiday, and a day between two holidays needs no other test.
constexpr uint32_t kAmendment2007 = 20070101;
constexpr uint16_t kInForce = 0xFFFF;

enum class Placement : uint8_t { kFixed, kNthMonday, kVernalEquinox, kAutumnalEquinox };

struct NationalHoliday {
  const char* name;
  bool padded;
  Placement placement;
  uint8_t month;
  uint8_t day;  // the day of the month, or n of the nth Monday
  uint16_t first_year;
  uint16_t last_year;
};

using enum Placement;

// Years are those in which the day was a holiday; the 2020 and 2021 rows
// are the moves for the Olympic Games.
const NationalHoliday kNationalHolidays[] = {
    {"正月", true, kFixed, 1, 1, 1949, kInForce},
    {"成人の日", false, kFixed, 1, 15, 1949, 1999},
    {"成人の日", false, kNthMonday, 1, 2, 2000, kInForce},
    {"建国記念日", true, kFixed, 2, 11, 1967, kInForce},
    {"天皇誕生日", true, kFixed, 2, 23, 2020, kInForce},
    {"春分の日", true, kVernalEquinox, 3, 0, 1949, kInForce},
    {"天皇誕生日", true, kFixed, 4, 29, 1949, 1988},
    {"みどりの日", true, kFixed, 4, 29, 1989, 2006},
    {"昭和の日", true, kFixed, 4, 29, 2007, kInForce},
    {"憲法記念日", true, kFixed, 5, 3, 1949, kInForce},
    {"みどりの日", true, kFixed, 5, 4, 2007, kInForce},
    {"こどもの日", true, kFixed, 5, 5, 1949, kInForce},
    {"海の日", false, kFixed, 7, 20, 1996, 2002},
    {"海の日", false, kNthMonday, 7, 3, 2003, 2019},
    {"海の日", false, kFixed, 7, 23, 2020, 2020},
    {"海の日", false, kFixed, 7, 22, 2021, 2021},
    {"海の日", false, kNthMonday, 7, 3, 2022, kInForce},
    {"スポーツの日", false, kFixed, 7, 24, 2020, 2020},
    {"スポーツの日", false, kFixed, 7, 23, 2021, 2021},
    {"山の日", true, kFixed, 8, 11, 2016, 2019},
    {"山の日", true, kFixed, 8, 10, 2020, 2020},
    {"山の日", true, kFixed, 8, 8, 2021, 2021},
    {"山の日", true, kFixed, 8, 11, 2022, kInForce},
    {"敬老の日", false, kFixed, 9, 15, 1966, 2002},
    {"敬老の日", false, kNthMonday, 9, 3, 2003, kInForce},
    {"秋分の日", true, kAutumnalEquinox, 9, 0, 1948, kInForce},
    {"体育の日", false, kFixed, 10, 10, 1966, 1999},
    {"体育の日", false, kNthMonday, 10, 2, 2000, 2019},
    {"スポーツの日", false, kNthMonday, 10, 2, 2022, kInForce},
    {"文化の日", true, kFixed, 11, 3, 1948, kInForce},
    {"勤労感謝の日", true, kFixed, 11, 23, 1948, kInForce},
    {"天皇誕生日", true, kFixed, 12, 23, 1989, 2018},
    // The accession of 2019: deemed national holidays, so they also make
    // the days around them citizens' holidays and substitutes.
    {"即位記念日", false, kFixed, 5, 1, 2019, 2019},
    {"即位の礼", false, kFixed, 10, 22, 2019, 2019},
};

struct RestDay {
  uint32_t date;
  const char* name;
};

// Days off by special acts that are not national holidays.
const RestDay kRestDays[] = {
    {19590410, "結婚の儀"}, {19890224, "大喪の礼"},   {19901112, "即位の礼"},
    {19930609, "結婚の儀"}, {20190430, "即位記念日"}, {20190502, "即位記念日"},
};

bool falls_on(const NationalHoliday& h, const Ymd& date, uint8_t weekday) {
  if (date.year < h.first_year || date.year > h.last_year || date.month != h.month) return false;
  switch (h.placement) {
    case kFixed:
      return date.day == h.day;
    case kNthMonday:
      return weekday == 1 && (date.day - 1) / 7 + 1 == h.day;
    case kVernalEquinox:
      return date.day == vernal_equinox_day(date.year);
    case kAutumnalEquinox:
      return date.day == autumnal_equinox_day(date.year);
  }
  return false;
}

const NationalHoliday* national_holiday(uint32_t serial) {
  const Ymd date = date_of_day_number(serial);
  if (join_date(date.year, date.month, date.day) < kActInForce) return nullptr;
  const uint8_t weekday = weekday_of_day_number(serial);
  for (const auto& h : kNationalHolidays) {
    if (falls_on(h, date, weekday)) return &h;
  }
  return nullptr;
}

const RestDay* rest_day(uint32_t yyyymmdd) {
  for (const auto& r : kRestDays) {
    if (r.date == yyyymmdd) return &r;
  }
  return nullptr;
}

// The Sunday holiday that `serial` (no national holiday itself) stands in for.
const NationalHoliday* substituted_holiday(uint32_t serial, uint32_t yyyymmdd) {
  if (yyyymmdd < kSubstitutesFrom) return nullptr;
  for (uint32_t day = serial - 1;; --day) {
    const NationalHoliday* h = national_holiday(day);
    if (!h) return nullptr;
    if (weekday_of_day_number(day) == 0) {
      const Ymd sunday = date_of_day_number(day);
      const bool chained = day + 1 != serial;
      if (!chained || join_date(sunday.year, sunday.month, sunday.day) >= kAmendment2007) return h;
      return nullptr;
    }
  }
}

bool is_citizens_holiday(uint32_t serial, uint32_t yyyymmdd) {
  if (yyyymmdd < kCitizensHolidaysFrom) return false;
  // Before 2007 a Sunday between two holidays stayed a plain Sunday.
  if (yyyymmdd < kAmendment2007 && weekday_of_day_number(serial) == 0) return false;
  return national_holiday(serial - 1) && national_holiday(serial + 1);
}

}  // namespace

std::optional<LegalHoliday> legal_holiday(const Ymd& date) {
  if (!is_valid_date(date)) return std::nullopt;
  const uint32_t yyyymmdd = join_date(date.year, date.month, date.day);
  if (yyyymmdd < kActInForce) return std::nullopt;
  const uint32_t serial = day_number(date.year, date.month, date.day);
  if (const NationalHoliday* h = national_holiday(serial)) return LegalHoliday{h->name, h->padded};
  if (const RestDay* r = rest_day(yyyymmdd)) return LegalHoliday{r->name, false};
  if (const NationalHoliday* h = substituted_holiday(serial, yyyymmdd)) {
    return LegalHoliday{h->name, h->padded};
  }
  if (is_citizens_holiday(serial, yyyymmdd)) return LegalHoliday{"国民の休日", false};
  return std::nullopt;
}

}  // namespace yorb::date
