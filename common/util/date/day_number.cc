// Day-number exports on the In group of a DateRecord.
#include "common/util/date/day_number.h"

#include "common/util/date/calendar.h"
#include "common/util/date/date_names.h"
#include "common/util/date/holiday.h"

namespace date = yorb::date;

namespace {

void set_in_parts(DateRecord* rec, const date::Ymd& d) {
  rec->InYear = static_cast<uint16_t>(d.year);
  rec->InMonth = static_cast<uint16_t>(d.month);
  rec->InDay = static_cast<uint16_t>(d.day);
}

}  // namespace

YORB_EXPORT void Gregory(HWND owner, const char* caption, DateRecord* rec) {
  set_in_parts(rec, date::split_date(rec->InDate));
  // Serial, weekday and holiday fields keep their earlier values here. The test also guards
  // day_number, which needs a year of at least 1.
  if (rec->InYear == 0 || rec->InMonth == 0 || rec->InDay == 0) return;
  // The day is not checked against the month: 20240230 gets the Serial of 1 March 2024, while
  // InDay stays 30.
  rec->Serial = date::day_number(rec->InYear, rec->InMonth, rec->InDay);
  DayWeek(owner, caption, rec);
  Holiday(owner, caption, rec);
}

YORB_EXPORT void Julian(HWND owner, const char* caption, DateRecord* rec) {
  // Serial 0 comes back as year 1, month 1, day 0, which makes InDate 10100.
  set_in_parts(rec, date::date_of_day_number(rec->Serial));
  rec->InDate = date::join_date(rec->InYear, rec->InMonth, rec->InDay);
  DayWeek(owner, caption, rec);
  Holiday(owner, caption, rec);
}

YORB_EXPORT void TrueDate(HWND owner, const char* caption, DateRecord* rec) {
  if (rec->Date == 0) return;
  rec->Date = date::last_valid_date_at_or_before(rec->Date);
  rec->InDate = rec->Date;
  // When no valid date was found, Gregory is skipped, so the remaining In fields keep what they
  // held.
  if (rec->Date != 0) Gregory(owner, caption, rec);
}

YORB_EXPORT BOOL LeapYear(HWND owner, const char* caption, DateRecord* rec) {
  return date::is_leap_year(rec->InYear) ? TRUE : FALSE;
}
