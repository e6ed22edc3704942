// The idle-interval test and its setters.
#include "common/dbms/check_interval.h"

#include "common/dbms/shared_server_inf.h"
#include "common/util/date/today.h"

namespace dbms {

// Decides whether enough idle time has passed for another network check, and lets the exports
// change the shared state it uses. A test overwrites CheckTime even when it answers false, so
// frequent calls keep postponing the next true.
bool CheckIntervalElapsed() {
  TmRecord now{};
  Today(0, nullptr, &now);
  SharedServerInf& inf = shared_server_inf();
  TmRecord& last = inf.CheckTime;
  int32_t previous = last.tm_hour * 3600 + last.tm_min * 60 + last.tm_sec;
  int32_t current = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
  last = now;
  // The limit itself does not count: from 10:00:00 (36000) with interval 180, 36180 is false and
  // 36181 true. The 64-bit sum cannot wrap for large intervals.
  return static_cast<int64_t>(previous) + inf.CheckInterval < current;
}

}  // namespace dbms

namespace {

void time_reset() {
  TmRecord& t = dbms::shared_server_inf().CheckTime;
  t.tm_hour = 0;
  t.tm_min = 0;
  t.tm_sec = 0;
}

void interval_set(uint32_t seconds) { dbms::shared_server_inf().CheckInterval = seconds; }

}  // namespace

YORB_EXPORT void DBMS_TIME_RESET(uint32_t, uint32_t, uint32_t) { time_reset(); }
YORB_EXPORT void IOCS_TIME_RESET(uint32_t, uint32_t, uint32_t) { time_reset(); }
YORB_EXPORT void DBMS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds) { interval_set(seconds); }
YORB_EXPORT void IOCS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds) { interval_set(seconds); }
