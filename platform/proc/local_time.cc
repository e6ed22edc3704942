// The local-time record.
#include "platform/proc/local_time.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/proc/clock.h"
#include "platform/settings/settings.h"

namespace platform::proc {

// Turns Unix seconds into the nine-field record by adding the zone's offset and splitting the sum
// into days and seconds. local_time passes through local_time_at to to_record, while current_zone
// reads the setting on each call and keeps zones by name in a map under a mutex. Entries are not
// erased, so the returned reference stays valid after the lock is released.
const TimeZone& current_zone() {
  static std::mutex mutex;
  static std::map<std::string, TimeZone> zones;  // loaded zones stay for the process
  std::string name = settings::get("TimeZone").value_or("Asia/Tokyo");
  if (name.empty()) name = "Asia/Tokyo";
  std::lock_guard lock(mutex);
  auto it = zones.find(name);
  if (it != zones.end()) return it->second;
  std::optional<TimeZone> z = TimeZone::load(name);
  if (!z) {
    auto rule = parse_posix_rule(name);
    z = TimeZone::from_rule(rule ? *rule : *parse_posix_rule("JST-9"));
  }
  return zones.emplace(name, std::move(*z)).first->second;
}

TmRecord to_record(int64_t t, const TimeZone& zone) {
  TimeZone::Offset off = zone.at(t);
  int64_t local = t + off.utc_offset;
  // Rounds down where C++ division truncates towards zero: local -1 gives day -1 and second 86399,
  // which is 23:59:59.
  int64_t days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
  int64_t secs = local - days * 86400;
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  TmRecord r{};
  r.tm_sec = static_cast<int32_t>(secs % 60);
  r.tm_min = static_cast<int32_t>(secs / 60 % 60);
  r.tm_hour = static_cast<int32_t>(secs / 3600);
  r.tm_mday = static_cast<int32_t>(d);
  r.tm_mon = static_cast<int32_t>(m);
  r.tm_year = static_cast<int32_t>(y);
  // Day 0 was a Thursday, (0 + 11) % 7 = 4; the 11 also keeps negative remainders above zero.
  r.tm_wday = static_cast<int32_t>(((days % 7) + 11) % 7);
  r.tm_yday = static_cast<int32_t>(days - days_from_civil(y, 1, 1));
  r.tm_isdst = off.dst ? 1 : 0;
  return r;
}

TmRecord local_time_at(int64_t unix_seconds) { return to_record(unix_seconds, current_zone()); }

TmRecord local_time() { return local_time_at(unix_time()); }

}  // namespace platform::proc
