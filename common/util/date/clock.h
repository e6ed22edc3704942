// Where "now" comes from, and the suite's local time. The clock is the
// system's unless a test installs its own; local time is that of the
// platform's "TimeZone" setting (Asia/Tokyo when it is unset), never the
// process's TZ nor the machine's own zone.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>

namespace yorb::date {

// Seconds since 1970-01-01 00:00 UTC from the installed clock.
int64_t now_seconds();

// Installs a clock (tests); an empty function restores the system clock.
// Not thread-safe: install it before the code under test runs.
void set_clock(std::function<int64_t()> clock);

// The zone the "TimeZone" setting falls back to.
inline constexpr const char* kDefaultTimeZone = "Asia/Tokyo";

// `t` as local broken-down time in the C library's own convention (month
// 0-11, years since 1900), in the zone of the "TimeZone" setting.
bool local_time(int64_t t, std::tm* out);

}  // namespace yorb::date
