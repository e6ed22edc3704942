// Time zones from the system's zone files (TZif, /usr/share/zoneinfo or
// $TZDIR), read without touching the process's TZ, so that the local time
// of the suite follows its own setting whatever the machine is set to.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::proc {

// The rule of a POSIX TZ string ("JST-9", "CET-1CEST,M3.5.0,M10.5.0/3"):
// what a zone file uses beyond its last transition.
struct PosixRule {
  struct Date {
    enum Kind { Julian1, Julian0, MonthWeekDay } kind = MonthWeekDay;
    int day = 0, week = 0, month = 0;  // Jn / n / Mm.w.d
    int32_t seconds = 7200;            // local time of the change
  };
  int32_t std_offset = 0;  // seconds east of UTC
  int32_t dst_offset = 0;
  bool has_dst = false;
  Date start, end;
};
std::optional<PosixRule> parse_posix_rule(const std::string& text);

class TimeZone {
 public:
  struct Offset {
    int32_t utc_offset = 0;  // seconds east of UTC
    bool dst = false;
  };

  // By zone name ("Asia/Tokyo"); nullopt when the file is missing or bad,
  // or the name leaves the zone folder.
  static std::optional<TimeZone> load(const std::string& name);
  static std::optional<TimeZone> from_file_bytes(const std::string& bytes);
  static TimeZone from_rule(const PosixRule& rule);

  Offset at(int64_t unix_seconds) const;

 private:
  std::vector<int64_t> m_times;
  std::vector<uint8_t> m_type_of;
  std::vector<Offset> m_types;
  std::optional<PosixRule> m_rule;
};

// Offset of a rule at a time.
TimeZone::Offset rule_offset(const PosixRule& rule, int64_t unix_seconds);

// Days since 1970-01-01 of a civil date, and back.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d);
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d);

}  // namespace platform::proc
