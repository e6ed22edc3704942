// Names of weekdays and months. Each text is written with its NUL only, so
// the bytes of a field after the NUL keep what they held.
#include "common/util/date/date_names.h"

#include <cstring>

#include "common/util/date/calendar.h"

namespace {

struct WeekdayNames {
  const char* kanji;
  const char* name;
  const char* short_name;
};

// Indexed by WeekDay, so the order must start at Sunday to match the day number modulo 7.
const WeekdayNames kWeekdays[7] = {
    {"日", "Sunday", "Sun"},    {"月", "Monday", "Mon"},   {"火", "Tuesday", "Tue"},
    {"水", "Wednesday", "Wed"}, {"木", "Thursday", "Thu"}, {"金", "Friday", "Fri"},
    {"土", "Saturday", "Sat"},
};

struct MonthNames {
  const char* name;
  const char* short_name;
  const char* letters;
};

// Indexed by month - 1. The short name of September has four letters, so it needs 5 bytes with its
// NUL, while every entry of `letters` fits in 4.
const MonthNames kMonths[12] = {
    {"January", "Jan", "JAN"}, {"February", "Feb", "FEB"}, {"March", "Mar", "MAR"},
    {"April", "Apr", "APR"},   {"May", "May", "MAY"},      {"June", "Jun", "JUN"},
    {"July", "Jul", "JUL"},    {"August", "Aug", "AUG"},   {"September", "Sept", "SEP"},
    {"October", "Oct", "OCT"}, {"November", "Nov", "NOV"}, {"December", "Dec", "DEC"},
};

// No size is checked: the field must hold the text and its NUL, which is 10 bytes for "Wednesday"
// or "September".
void put_text(char* field, const char* text) { std::memcpy(field, text, std::strlen(text) + 1); }

}  // namespace

// Works from Serial alone, so Serial must be set first; Gregory and Julian call this after
// settling it. The remainder is 0-6 for any Serial, which keeps the table index in range.
YORB_EXPORT void DayWeek(HWND owner, const char* caption, DateRecord* rec) {
  rec->WeekDay = yorb::date::weekday_of_day_number(rec->Serial);
  const WeekdayNames& n = kWeekdays[rec->WeekDay];
  put_text(rec->WeekKanji, n.kanji);
  put_text(rec->WeekName, n.name);
  put_text(rec->WeekShort, n.short_name);
}

YORB_EXPORT void MonthEngrish(HWND owner, const char* caption, DateRecord* rec) {
  // Returning here leaves the names of an earlier month in the record.
  if (rec->Month < 1 || rec->Month > 12) return;
  const MonthNames& n = kMonths[rec->Month - 1];
  put_text(rec->MonthName, n.name);
  put_text(rec->MonthShort, n.short_name);
}

YORB_EXPORT void MonthLetter(uint8_t month, char* out) {
  if (month < 1 || month > 12) return;
  put_text(out, kMonths[month - 1].letters);
}

YORB_EXPORT void MonthLetter3(uint8_t month, char* out) { MonthLetter(month, out); }
