// Holiday flag and name of a DateRecord's In group.
#include "common/util/date/holiday.h"

#include <cstring>

#include "common/util/date/holiday_law.h"

namespace {

constexpr size_t kNameWidth = 12;

}  // namespace

YORB_EXPORT void Holiday(HWND owner, const char* caption, DateRecord* rec) {
  std::memset(rec->HolidayName, ' ', kNameWidth);
  rec->HolidayName[kNameWidth] = '\0';
  // A Sunday is a day off whatever else it is, and keeps a blank name.
  if (rec->WeekDay == 0) {
    rec->HolidaySw = 1;
    return;
  }
  const auto holiday = yorb::date::legal_holiday({rec->InYear, rec->InMonth, rec->InDay});
  if (!holiday) {
    rec->HolidaySw = 0;
    return;
  }
  rec->HolidaySw = 1;
  const size_t length = std::strlen(holiday->name);
  // Padded names keep the blanks behind them; the others end at their NUL.
  std::memcpy(rec->HolidayName, holiday->name, holiday->padded ? length : length + 1);
}
