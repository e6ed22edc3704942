// Today's local date and time in the suite's broken-down form.
#include "common/util/date/today.h"

#include <ctime>

#include "common/util/date/clock.h"

YORB_EXPORT void Today(HWND owner, const char* caption, TmRecord* now) {
  std::tm local{};
  yorb::date::local_time(yorb::date::now_seconds(), &local);
  now->tm_sec = local.tm_sec;
  now->tm_min = local.tm_min;
  now->tm_hour = local.tm_hour;
  now->tm_mday = local.tm_mday;
  now->tm_mon = local.tm_mon + 1;
  now->tm_year = local.tm_year + 1900;
  now->tm_wday = local.tm_wday;
  now->tm_yday = local.tm_yday;
  now->tm_isdst = local.tm_isdst;
}
