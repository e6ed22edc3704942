// Equinox days: day = floor(c + 0.242194 (y - 1980) - floor((y - 1980) / 4)),
// worked in millionths of a day so that no binary fraction decides a date.
#include "common/util/date/equinox.h"

#include "common/util/date/calendar.h"

namespace yorb::date {

namespace {

constexpr int64_t kMicro = 1000000;
constexpr int64_t kYearDrift = 242194;  // 0.242194 day a year

struct EquinoxConstants {
  int64_t before_1980;
  int64_t from_1980;
  int64_t from_2100;
};

constexpr EquinoxConstants kVernal{20835700, 20843100, 21851000};
constexpr EquinoxConstants kAutumnal{23258800, 23248800, 24248800};

uint32_t equinox_day(const EquinoxConstants& c, uint32_t year) {
  const int64_t since = static_cast<int64_t>(year) - 1980;
  const int64_t base = year < 1980 ? c.before_1980 : year < 2100 ? c.from_1980 : c.from_2100;
  const int64_t micro_days = base + kYearDrift * since - kMicro * floor_div(since, 4);
  return static_cast<uint32_t>(floor_div(micro_days, kMicro));
}

}  // namespace

uint32_t vernal_equinox_day(uint32_t year) { return equinox_day(kVernal, year); }

uint32_t autumnal_equinox_day(uint32_t year) { return equinox_day(kAutumnal, year); }

}  // namespace yorb::date
