// The clock seam and the local time of the suite's zone.
#include "common/util/date/clock.h"

#include <utility>

#include "platform/proc/local_time.h"

namespace yorb::date {

namespace {

std::function<int64_t()>& installed_clock() {
  // Being local to the function, the clock is constructed on first use, so it exists whichever
  // caller comes first.
  static std::function<int64_t()> clock;
  return clock;
}

}  // namespace

int64_t now_seconds() {
  const auto& clock = installed_clock();
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void set_clock(std::function<int64_t()> clock) { installed_clock() = std::move(clock); }

bool local_time(int64_t t, std::tm* out) {
  const platform::proc::TmRecord r = platform::proc::local_time_at(t);
  *out = std::tm{};
  out->tm_sec = r.tm_sec;
  out->tm_min = r.tm_min;
  out->tm_hour = r.tm_hour;
  out->tm_mday = r.tm_mday;
  // The record counts months from 1 and years in full, while std::tm wants 0-11 and years since
  // 1900: May 2024 becomes 4 and 124.
  out->tm_mon = r.tm_mon - 1;
  out->tm_year = r.tm_year - 1900;
  out->tm_wday = r.tm_wday;
  out->tm_yday = r.tm_yday;
  out->tm_isdst = r.tm_isdst;
  return true;
}

}  // namespace yorb::date
