#include "common/util/date/today.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/util/date/clock.h"

namespace {

namespace date = yorb::date;

// Sets TZ (or unsets it) and a fixed clock for one test, restoring both.
class TodayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    date::set_clock({});
    if (m_saved_tz) {
      ::setenv("TZ", m_saved_tz->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_saved_tz = tz;
  }
  static void at(int64_t epoch_seconds) {
    date::set_clock([epoch_seconds] { return epoch_seconds; });
  }
  static void zone(const char* tz) {
    if (tz) {
      ::setenv("TZ", tz, 1);
    } else {
      ::unsetenv("TZ");
    }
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

TEST_F(TodayTest, UnsetZoneIsJapanNotTheMachinesZone) {
  zone(nullptr);
  at(kNewYearInTokyo);
  TmRecord now{};
  Today(0, "Yorb32", &now);
  expect_time(now, {2024, 1, 1, 0, 0, 5, 1, 0});
  EXPECT_STREQ(std::getenv("TZ"), date::kDefaultTimeZone);
}

TEST_F(TodayTest, EmptyZoneCountsAsUnset) {
  zone("");
  at(kNewYearInTokyo);
  TmRecord now{};
  Today(0, nullptr, &now);
  expect_time(now, {2024, 1, 1, 0, 0, 5, 1, 0});
}

TEST_F(TodayTest, ZoneSettingIsHonoured) {
  zone("UTC");
  at(kNewYearInTokyo);
  TmRecord now{};
  Today(0, nullptr, &now);
  expect_time(now, {2023, 12, 31, 15, 0, 5, 0, 364});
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
