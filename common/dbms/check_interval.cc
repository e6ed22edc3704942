// The idle-interval test and its setters.
#include "common/dbms/check_interval.h"

#include "common/dbms/env.h"
#include "common/dbms/shared_server_inf.h"

namespace dbms {

bool CheckIntervalElapsed() {
  LocalTime now = env().local_time();
  SharedServerInf& inf = shared_server_inf();
  CheckTm& last = inf.CheckTime;
  int32_t previous = last.Hour * 3600 + last.Minute * 60 + last.Second;
  int32_t current = now.hour * 3600 + now.minute * 60 + now.second;
  last = CheckTm{now.second, now.minute, now.hour, now.day, now.month, now.year, now.weekday, now.year_day, now.dst};
  return static_cast<int64_t>(previous) + inf.CheckInterval < current;
}

}  // namespace dbms

namespace {

void time_reset() {
  dbms::CheckTm& t = dbms::shared_server_inf().CheckTime;
  t.Hour = 0;
  t.Minute = 0;
  t.Second = 0;
}

void interval_set(uint32_t seconds) { dbms::shared_server_inf().CheckInterval = seconds; }

}  // namespace

YORB_EXPORT void DBMS_TIME_RESET(uint32_t, uint32_t, uint32_t) { time_reset(); }
YORB_EXPORT void IOCS_TIME_RESET(uint32_t, uint32_t, uint32_t) { time_reset(); }
YORB_EXPORT void DBMS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds) { interval_set(seconds); }
YORB_EXPORT void IOCS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds) { interval_set(seconds); }
