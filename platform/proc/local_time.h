// Local time as the system's own nine-field record, in the time zone the
// setting "TimeZone" names (a zone name such as "Asia/Tokyo", the default,
// or a POSIX TZ string such as "JST-9"), by the clock of clock.h.
#pragma once
#include <cstdint>

#include "platform/proc/time_zone.h"

namespace platform::proc {

// Nine signed 32-bit fields. Unlike the C library's record the month
// counts 1-12 and the year is the full year; the day of the year counts
// from 0 (1 January) and the weekday from 0 (Sunday), as there.
struct TmRecord {
  int32_t tm_sec;
  int32_t tm_min;
  int32_t tm_hour;
  int32_t tm_mday;
  int32_t tm_mon;   // 1-12
  int32_t tm_year;  // e.g. 2024
  int32_t tm_wday;  // 0 = Sunday
  int32_t tm_yday;  // 0-365
  int32_t tm_isdst;
};
static_assert(sizeof(TmRecord) == 36);

// Now, by the clock in use.
TmRecord local_time();
TmRecord local_time_at(int64_t unix_seconds);
TmRecord to_record(int64_t unix_seconds, const TimeZone& zone);

// The zone of the setting (read again when the setting changes). An
// unknown name falls back to Japan's standard time.
const TimeZone& current_zone();

}  // namespace platform::proc
