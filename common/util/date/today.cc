// Today's local date and time in the suite's broken-down form.
#include "common/util/date/today.h"

#include <ctime>

#include "common/util/date/clock.h"

namespace yorb::date {

bool to_tm_record(int64_t seconds, TmRecord* out) {
  std::tm local{};
  if (!local_time(seconds, &local)) return false;
  out->tm_sec = local.tm_sec;
  out->tm_min = local.tm_min;
  out->tm_hour = local.tm_hour;
  out->tm_mday = local.tm_mday;
  out->tm_mon = local.tm_mon + 1;
  out->tm_year = local.tm_year + 1900;
  out->tm_wday = local.tm_wday;
  out->tm_yday = local.tm_yday;
  out->tm_isdst = local.tm_isdst;
  return true;
}

}  // namespace yorb::date

YORB_EXPORT void Today(HWND owner, const char* caption, TmRecord* now) {
  TmRecord t{};
  t.tm_mon = 1;  // what a zero C record gives
  t.tm_year = 1900;
  yorb::date::to_tm_record(yorb::date::now_seconds(), &t);
  *now = t;
}
