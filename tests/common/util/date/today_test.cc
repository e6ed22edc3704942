#include "common/util/date/today.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/util/date/clock.h"
#include "platform/settings/settings.h"

namespace {

namespace date = yorb::date;

// Sets the TimeZone setting (or leaves it unset), the process's TZ and a
// fixed clock for one test, restoring them. TZ is set to a zone far from
// the setting's, so a reading of TZ shows.
class TodayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    date::set_clock({});
    platform::settings::clear_overrides();
    if (m_saved_tz) {
      ::setenv("TZ", m_saved_tz->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_saved_tz = tz;
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
  }
  static void at(int64_t epoch_seconds) {
    date::set_clock([epoch_seconds] { return epoch_seconds; });
  }
  static void zone(const char* name) {
    if (name) platform::settings::set_override("TimeZone", name);
  }

 private:
  std::optional<std::string> m_saved_tz;
};

struct Expected {
  int year, month, day, hour, minute, second, weekday, yday;
};

void expect_time(const TmRecord& t, const Expected& e) {
  EXPECT_EQ(t.tm_year, e.year);
  EXPECT_EQ(t.tm_mon, e.month);
  EXPECT_EQ(t.tm_mday, e.day);
  EXPECT_EQ(t.tm_hour, e.hour);
  EXPECT_EQ(t.tm_min, e.minute);
  EXPECT_EQ(t.tm_sec, e.second);
  EXPECT_EQ(t.tm_wday, e.weekday);
  EXPECT_EQ(t.tm_yday, e.yday);
  EXPECT_EQ(t.tm_isdst, 0);
}

// 2023-12-31 15:00:05 UTC is already New Year's Day in Japan.
constexpr int64_t kNewYearInTokyo = 1704034805;

// The TimeZone setting decides, whatever TZ says (TZ is left alone).
TEST_F(TodayTest, TheZoneSettingDecidesNotTz) {
  const struct {
    const char* setting;  // null: unset
    Expected local;
  } cases[] = {
      {nullptr, {2024, 1, 1, 0, 0, 5, 1, 0}},         // Japan
      {"", {2024, 1, 1, 0, 0, 5, 1, 0}},              // empty counts as unset
      {"UTC", {2023, 12, 31, 15, 0, 5, 0, 364}},      // a zone name
      {"UTC-5", {2023, 12, 31, 20, 0, 5, 0, 364}},    // a POSIX rule
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    platform::settings::clear_overrides();
    zone(c.setting);
    at(kNewYearInTokyo);
    TmRecord now{};
    Today(0, "Yorb32", &now);
    expect_time(now, c.local);
  }
  EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
}

TEST_F(TodayTest, LeapDayInTheMonthOneToTwelveConvention) {
  zone("Asia/Tokyo");
  at(1709177696);  // 2024-02-29 03:34:56 UTC, 12:34:56 in Tokyo
  TmRecord now{};
  Today(0, nullptr, &now);
  expect_time(now, {2024, 2, 29, 12, 34, 56, 4, 59});
}

TEST_F(TodayTest, SystemClockIsUsedWithoutAnInstalledOne) {
  const int64_t before = std::time(nullptr);
  const int64_t seen = date::now_seconds();
  EXPECT_GE(seen, before);
  EXPECT_LE(seen, std::time(nullptr));
}

}  // namespace
