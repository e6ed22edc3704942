// The clock seam and the local time of the suite's zone.
#include "common/util/date/clock.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace yorb::date {

namespace {

std::function<int64_t()>& installed_clock() {
  static std::function<int64_t()> clock;
  return clock;
}

bool zone_file_exists(const char* zone) {
  const char* dir = std::getenv("TZDIR");
  std::string path = dir && *dir ? dir : "/usr/share/zoneinfo";
  path += '/';
  path += zone;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The C library reads the zone from TZ only; without it, it would take the
// machine's. Japan has kept standard time since 1952, so without the zone
// data its fixed offset gives the same local time.
void use_suite_zone() {
  const char* tz = std::getenv("TZ");
  if (!tz || !*tz)
    ::setenv("TZ", zone_file_exists(kDefaultTimeZone) ? kDefaultTimeZone : "JST-9", 1);
  ::tzset();
}

}  // namespace

int64_t now_seconds() {
  const auto& clock = installed_clock();
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void set_clock(std::function<int64_t()> clock) { installed_clock() = std::move(clock); }

bool local_time(int64_t t, std::tm* out) {
  use_suite_zone();
  const std::time_t value = static_cast<std::time_t>(t);
  return ::localtime_r(&value, out) != nullptr;
}

}  // namespace yorb::date
