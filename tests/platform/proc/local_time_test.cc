#include "platform/proc/local_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include "platform/proc/clock.h"
#include "platform/settings/settings.h"

namespace pr = platform::proc;

namespace {

class LocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { m_previous = pr::set_clock(m_clock); }
  void TearDown() override {
    pr::set_clock(m_previous);
    platform::settings::clear_overrides();
  }
  std::shared_ptr<pr::FixedClock> m_clock = std::make_shared<pr::FixedClock>();
  std::shared_ptr<pr::Clock> m_previous;
};

void expect_record(const pr::TmRecord& r, std::array<int, 9> want) {
  std::array<int, 9> got{r.tm_sec, r.tm_min, r.tm_hour, r.tm_mday, r.tm_mon, r.tm_year, r.tm_wday, r.tm_yday, r.tm_isdst};
  EXPECT_EQ(got, want);
}

TEST_F(LocalTimeTest, TokyoByDefaultFromTheFixedClock) {
  // 2024-02-29 15:04:05 UTC is 2024-03-01 00:04:05 in Tokyo, a Friday.
  m_clock->set_unix_ms(1709219045000);
  expect_record(pr::local_time(), {5, 4, 0, 1, 3, 2024, 5, 60, 0});
  m_clock->advance(86400 * 1000);
  expect_record(pr::local_time(), {5, 4, 0, 2, 3, 2024, 6, 61, 0});
}

TEST_F(LocalTimeTest, YearEndsAndOldDates) {
  // 1999-12-31 15:00:00 UTC -> 2000-01-01 00:00:00 JST (Saturday, day 0).
  expect_record(pr::local_time_at(946652400), {0, 0, 0, 1, 1, 2000, 6, 0, 0});
  // 1969-12-31 14:59:59 UTC -> 23:59:59 JST the same day, a Wednesday.
  expect_record(pr::local_time_at(-32401), {59, 59, 23, 31, 12, 1969, 3, 364, 0});
}

TEST_F(LocalTimeTest, ZoneComesFromTheSetting) {
  platform::settings::set_override("TimeZone", "Europe/Berlin");
  // 2024-03-31 00:59:59 UTC is the last second of winter time...
  expect_record(pr::local_time_at(1711846799), {59, 59, 1, 31, 3, 2024, 0, 90, 0});
  // ...and a second later summer time begins at 03:00.
  expect_record(pr::local_time_at(1711846800), {0, 0, 3, 31, 3, 2024, 0, 90, 1});
  // Far beyond the zone file's transitions the rule at its end applies.
  expect_record(pr::local_time_at(4102444800 + 200 * 86400), {0, 0, 2, 20, 7, 2100, 2, 200, 1});
  platform::settings::set_override("TimeZone", "JST-9");  // a POSIX string works too
  EXPECT_EQ(pr::local_time_at(0).tm_hour, 9);
  platform::settings::set_override("TimeZone", "No/Such_Zone");  // falls back to Japan
  EXPECT_EQ(pr::local_time_at(0).tm_hour, 9);
}

TEST(TimeZoneTest, PosixRules) {
  auto r = pr::parse_posix_rule("AEST-10AEDT,M10.1.0,M4.1.0/3");  // southern hemisphere
  ASSERT_TRUE(r);
  EXPECT_EQ(r->std_offset, 36000);
  EXPECT_EQ(r->dst_offset, 39600);
  EXPECT_TRUE(pr::rule_offset(*r, 1704067200).dst);    // 2024-01-01: summer there
  EXPECT_FALSE(pr::rule_offset(*r, 1719792000).dst);   // 2024-07-01: winter
  auto plus = pr::parse_posix_rule("<+0330>-3:30");
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->std_offset, 12600);
  EXPECT_FALSE(pr::parse_posix_rule("X-9"));
  EXPECT_FALSE(pr::parse_posix_rule("JST-9JDT,M13.1.0,M1.1.0"));
  EXPECT_FALSE(pr::TimeZone::load("../../etc/passwd"));
  EXPECT_FALSE(pr::TimeZone::from_file_bytes("TZif2 too short"));
}

TEST(ClockTest, TickCountWrapsAt32Bits) {
  auto clock = std::make_shared<pr::FixedClock>(0, (uint64_t{1} << 32) + 5);
  auto previous = pr::set_clock(clock);
  EXPECT_EQ(pr::tick_count(), 5u);
  clock->advance(10);
  EXPECT_EQ(pr::tick_count(), 15u);
  EXPECT_EQ(pr::tick_count64(), (uint64_t{1} << 32) + 15);
  pr::set_clock(previous);
}

// The system's tick count runs at the pace of the machine's monotonic
// clock: over a stretch of more than a second (so that both the seconds
// and the fraction move) it advances by that stretch, to the millisecond.
double monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

TEST(ClockTest, SystemTickCountFollowsTheMonotonicClock) {
  auto previous = pr::set_clock(nullptr);
  double outer_start = monotonic_ms();
  uint64_t first = pr::tick_count64();
  double inner_start = monotonic_ms();
  while (monotonic_ms() - inner_start < 1050.0) {
    timespec pause{0, 5000000};
    nanosleep(&pause, nullptr);
  }
  double inner_end = monotonic_ms();
  uint64_t last = pr::tick_count64();
  double outer_end = monotonic_ms();
  pr::set_clock(previous);
  // The ticks are whole milliseconds: one more or less than the stretch.
  EXPECT_GE(static_cast<double>(last - first), inner_end - inner_start - 1.0);
  EXPECT_LE(static_cast<double>(last - first), outer_end - outer_start + 1.0);
}

}  // namespace
