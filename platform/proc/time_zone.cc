// Zone-file reading and POSIX TZ rules.
#include "platform/proc/time_zone.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::proc {
namespace {

// Answers which UTC offset holds at a given moment, from a zone file's table of changes or from a
// POSIX TZ rule. load reads the file and from_file_bytes decodes it, passing the rule text at its
// end to parse_posix_rule. at searches the table and turns to rule_offset for times from the last
// change on. The two calendar functions convert between dates and day numbers for the rule code.
// Both ways of building a zone leave at least one entry in m_types, which at relies on.
uint32_t be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

int64_t be64(const std::string& b, size_t at) {
  return static_cast<int64_t>(static_cast<uint64_t>(be32(b, at)) << 32 | be32(b, at + 4));
}

// A small cursor over a TZ string.
struct Cursor {
  const std::string& s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  // The zero at the end matches no character the parser looks for, so callers need no length
  // check.
  char peek() const { return done() ? '\0' : s[i]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  std::optional<int> number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) v = v * 10 + (s[i++] - '0');
    return v;
  }
};

// Checks and skips the name without keeping it. The bracketed form admits digits and signs, as in
// "<+09>-9"; a bare name needs at least three letters.
bool zone_name(Cursor& c) {
  if (c.take('<')) {
    while (!c.done() && c.peek() != '>') ++c.i;
    return c.take('>');
  }
  size_t start = c.i;
  while (std::isalpha(static_cast<unsigned char>(c.peek()))) ++c.i;
  return c.i - start >= 3;
}

// [+-]hh[:mm[:ss]] as seconds.
std::optional<int32_t> hms(Cursor& c) {
  int sign = 1;
  if (c.take('-')) {
    sign = -1;
  } else {
    c.take('+');
  }
  auto h = c.number();
  if (!h) return std::nullopt;
  int32_t v = *h * 3600;
  if (c.take(':')) {
    auto m = c.number();
    if (!m) return std::nullopt;
    v += *m * 60;
    if (c.take(':')) {
      auto s = c.number();
      if (!s) return std::nullopt;
      v += *s;
    }
  }
  // The sign covers the whole time: "-3:30" is -(10800 + 1800) = -12600.
  return sign * v;
}

std::optional<PosixRule::Date> rule_date(Cursor& c) {
  PosixRule::Date d;
  if (c.take('M')) {
    auto m = c.number();
    if (!m || !c.take('.')) return std::nullopt;
    auto w = c.number();
    if (!w || !c.take('.')) return std::nullopt;
    auto day = c.number();
    if (!day || *m < 1 || *m > 12 || *w < 1 || *w > 5 || *day > 6) return std::nullopt;
    d.kind = PosixRule::Date::MonthWeekDay;
    d.month = *m;
    d.week = *w;
    d.day = *day;
  } else {
    bool julian1 = c.take('J');
    auto n = c.number();
    if (!n) return std::nullopt;
    d.kind = julian1 ? PosixRule::Date::Julian1 : PosixRule::Date::Julian0;
    d.day = *n;
  }
  if (c.take('/')) {
    auto t = hms(c);
    if (!t) return std::nullopt;
    d.seconds = *t;
  }
  return d;
}

// Seconds since 1970 of 00:00 on the rule date in year y (local clock).
int64_t date_start(const PosixRule::Date& d, int64_t y) {
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int64_t jan1 = days_from_civil(y, 1, 1);
  int64_t day;
  switch (d.kind) {
    case PosixRule::Date::Julian1:  // 1-365, 29 February never counted
      // J60 is 1 March in every year: day index 59 in a common year, 60 in a leap year.
      day = jan1 + d.day - 1 + (leap && d.day >= 60 ? 1 : 0);
      break;
    case PosixRule::Date::Julian0:
      day = jan1 + d.day;
      break;
    default: {
      int64_t first = days_from_civil(y, static_cast<unsigned>(d.month), 1);
      int64_t wday_first = ((first % 7) + 11) % 7;  // 1970-01-01 was a Thursday (4)
      // Finds the first such weekday, then adds whole weeks. M3.2.0 in 2024: 1 March is a Friday
      // (5), so 1 + 2 + 7 = 10 March. Week 5 means the last one: M10.5.0 gives 34 October, which
      // the loop below takes back to 27.
      int64_t day_of_month = 1 + ((d.day - wday_first) + 7) % 7 + (d.week - 1) * 7;
      static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      int64_t len = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
      while (day_of_month > len) day_of_month -= 7;
      day = first + day_of_month - 1;
    }
  }
  return day * 86400;
}

}  // namespace

int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Counts years from 1 March, so the leap day falls at the end and January and February belong to
  // the year before.
  y -= m <= 2;
  // The 399 makes the division round down for negative years, keeping yoe within 0-399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 and February 11. (153 * month + 2) / 5 gives the days before it: 31 for
  // April, 61 for May. The -3 wraps in unsigned arithmetic and still comes out right.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 is the day number of 1970-01-01 counted from 1 March of
  // year 0, so that date gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365; without this the last days of a 400-year span
  // would yield year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the following calendar year, undoing the shift in
  // days_from_civil.
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

std::optional<PosixRule> parse_posix_rule(const std::string& text) {
  Cursor c{text};
  PosixRule r;
  if (!zone_name(c)) return std::nullopt;
  auto std_off = hms(c);
  if (!std_off) return std::nullopt;
  // "JST-9" reads as -32400 and is stored as +32400.
  r.std_offset = -*std_off;  // POSIX counts west of UTC
  if (c.done()) return r;
  if (!zone_name(c)) return std::nullopt;
  r.has_dst = true;
  r.dst_offset = r.std_offset + 3600;
  if (c.peek() != ',' && !c.done()) {
    auto dst_off = hms(c);
    if (!dst_off) return std::nullopt;
    r.dst_offset = -*dst_off;
  }
  if (c.done()) {
    // No dates given: the United States rule, as the C library assumes.
    r.start = {PosixRule::Date::MonthWeekDay, 0, 2, 3, 7200};
    r.end = {PosixRule::Date::MonthWeekDay, 0, 1, 11, 7200};
    return r;
  }
  if (!c.take(',')) return std::nullopt;
  auto start = rule_date(c);
  if (!start || !c.take(',')) return std::nullopt;
  auto end = rule_date(c);
  // Text left over after the second date makes the whole rule invalid.
  if (!end || !c.done()) return std::nullopt;
  r.start = *start;
  r.end = *end;
  return r;
}

TimeZone::Offset rule_offset(const PosixRule& r, int64_t t) {
  if (!r.has_dst) return {r.std_offset, false};
  int64_t y;
  unsigned m, d;
  // The year is taken from the standard-time clock, with the day rounded down for times before
  // 1970.
  civil_from_days((t + r.std_offset) / 86400 - ((t + r.std_offset) % 86400 < 0 ? 1 : 0), y, m, d);
  // DST starts at a standard-time clock reading and ends at a DST one.
  int64_t start = date_start(r.start, y) + r.start.seconds - r.std_offset;
  int64_t end = date_start(r.end, y) + r.end.seconds - r.dst_offset;
  // South of the equator summer time runs across the new year, so start lies after end and the
  // standard-time stretch from end to start is tested instead.
  bool dst = start < end ? (t >= start && t < end) : !(t >= end && t < start);
  return dst ? TimeZone::Offset{r.dst_offset, true} : TimeZone::Offset{r.std_offset, false};
}

std::optional<TimeZone> TimeZone::from_file_bytes(const std::string& b) {
  if (b.size() < 44 || b.compare(0, 4, "TZif") != 0) return std::nullopt;
  auto counts = [&](size_t at, uint32_t out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = be32(b, at + 20 + 4 * i);
  };
  uint32_t n[6];  // isut, isstd, leap, time, type, char
  counts(0, n);
  size_t at = 44;
  int time_size = 4;
  // From version 2 on the data comes twice, first with 4-byte times and then, after a second
  // header, with 8-byte ones. The first block is measured and skipped.
  if (b[4] >= '2') {
    at += n[3] * 4 + n[3] + n[4] * 6 + n[5] + n[2] * 8 + n[1] + n[0];
    if (b.size() < at + 44 || b.compare(at, 4, "TZif") != 0) return std::nullopt;
    counts(at, n);
    at += 44;
    time_size = 8;
  }
  size_t need = n[3] * time_size + n[3] + n[4] * 6 + n[5] + n[2] * (time_size + 4) + n[1] + n[0];
  if (b.size() < at + need || n[4] == 0) return std::nullopt;
  TimeZone z;
  for (uint32_t i = 0; i < n[3]; ++i) {
    // The 4-byte value goes through a signed type so that times before 1970 stay negative.
    z.m_times.push_back(time_size == 8 ? be64(b, at + i * 8) : static_cast<int32_t>(be32(b, at + i * 4)));
  }
  at += n[3] * time_size;
  for (uint32_t i = 0; i < n[3]; ++i) {
    uint8_t t = static_cast<uint8_t>(b[at + i]);
    // at uses these numbers as indexes into m_types without a further check.
    if (t >= n[4]) return std::nullopt;
    z.m_type_of.push_back(t);
  }
  at += n[3];
  for (uint32_t i = 0; i < n[4]; ++i) {
    z.m_types.push_back({static_cast<int32_t>(be32(b, at + i * 6)), b[at + i * 6 + 4] != 0});
  }
  // Steps past the names, leap seconds and flags to the end of the block; times and type numbers
  // were already passed.
  at += need - n[3] * time_size - n[3];
  if (time_size == 8 && at < b.size() && b[at] == '\n') {
    size_t close = b.find('\n', at + 1);
    // An empty or unreadable rule leaves m_rule unset, and the last change then holds for good.
    if (close != std::string::npos && close > at + 1) z.m_rule = parse_posix_rule(b.substr(at + 1, close - at - 1));
  }
  return z;
}

std::optional<TimeZone> TimeZone::load(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return std::nullopt;
  const char* dir = std::getenv("TZDIR");
  std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return from_file_bytes(s.str());
}

TimeZone TimeZone::from_rule(const PosixRule& rule) {
  TimeZone z;
  // With no table of changes at goes straight to the rule; this entry keeps m_types from being
  // empty.
  z.m_types.push_back({rule.std_offset, false});
  z.m_rule = rule;
  return z;
}

TimeZone::Offset TimeZone::at(int64_t t) const {
  if (m_times.empty() || t >= m_times.back()) {
    if (m_rule) return rule_offset(*m_rule, t);
    if (m_times.empty()) return m_types.front();
    return m_types[m_type_of.back()];
  }
  if (t < m_times.front()) return m_types.front();
  // The checks above ensure t lies between the first and last change, so the search starts with
  // its condition true.
  size_t lo = 0, hi = m_times.size() - 1;  // m_times[lo] <= t < m_times[hi]
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    (m_times[mid] <= t ? lo : hi) = mid;
  }
  return m_types[m_type_of[lo]];
}

}  // namespace platform::proc
