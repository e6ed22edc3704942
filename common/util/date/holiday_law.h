// Japan's days off by law: the national holidays of the Act on National
// Holidays with every amendment since it took effect on 20 July 1948, the
// days made holidays by special acts, substitute holidays and the citizens'
// holidays that fall between two national holidays. Sundays are not judged.
#pragma once
#include <cstdint>
#include <optional>

#include "common/util/date/calendar.h"

namespace yorb::date {

struct LegalHoliday {
  const char* name;  // Shift-JIS, at most 12 bytes
  bool padded;       // written blank-padded to 12 bytes rather than ended by a NUL
};

// The holiday on `date`, or nothing for a working day, an invalid date or a
// date before the act. A substitute holiday bears the name of the holiday
// that fell on the Sunday.
std::optional<LegalHoliday> legal_holiday(const Ymd& date);

}  // namespace yorb::date
