// The idle-interval test under an injected clock, and its setters.
#include "common/dbms/check_interval.h"
#include "common/dbms/shared_server_inf.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

// Each call of at() sets the clock and runs the check, which also stores that time as the start of
// the next interval. The first call in a test therefore only primes the state, and its result is
// ignored. TearDown puts the interval back to zero because later tests share it.
class IntervalTest : public dbmstest::DbmsTest {
 protected:
  bool at(int h, int m, int s, int day = 1) {
    env->at(2024, 5, day, h, m, s);
    return dbms::CheckIntervalElapsed();
  }
  void TearDown() override {
    DBMS_INTERVAL_SET(0, 0, 0, 0);
    DbmsTest::TearDown();
  }
};

TEST_F(IntervalTest, ZeroIntervalIsOneSecond) {
  DBMS_INTERVAL_SET(0, 0, 0, 0);
  at(10, 0, 0);
  EXPECT_FALSE(at(10, 0, 0));
  EXPECT_TRUE(at(10, 0, 1));
}

TEST_F(IntervalTest, IdleTimeCountsFromThePreviousCall) {
  DBMS_INTERVAL_SET(1, 2, 3, 600);
  at(8, 0, 0);
  // Every five minutes, for hours: never idle long enough.
  for (int minutes = 5; minutes < 240; minutes += 5) EXPECT_FALSE(at(8 + minutes / 60, minutes % 60, 0));
  EXPECT_TRUE(at(12, 6, 0));  // 11 minutes after 11:55
}

TEST_F(IntervalTest, OnlyTheTimeOfDayCounts) {
  DBMS_INTERVAL_SET(0, 0, 0, 600);
  at(23, 59, 0, 1);
  // 31 minutes have really passed, but the time of day fell from 86,340 to 1,800 seconds, so
  // nothing counts as elapsed.
  EXPECT_FALSE(at(0, 30, 0, 2));
  // The date and all nine members are stored.
  const TmRecord& t = dbms::shared_server_inf().CheckTime;
  EXPECT_EQ(t.tm_mday, 2);
  // May is 5 and the year is written in full, unlike the C library's struct tm, which would hold 4
  // and 124.
  EXPECT_EQ(t.tm_mon, 5);
  EXPECT_EQ(t.tm_year, 2024);
  EXPECT_EQ(t.tm_min, 30);
}

TEST_F(IntervalTest, TimeResetMeasuresFromMidnight) {
  DBMS_INTERVAL_SET(0, 0, 0, 600);
  at(9, 58, 0);
  env->at(2024, 5, 1, 10, 0, 0);
  DBMS_TIME_RESET(7, 8, 9);
  const TmRecord& t = dbms::shared_server_inf().CheckTime;
  EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 0);
  EXPECT_EQ(t.tm_mday, 1);
  // Counted from midnight this is 36,000 seconds; without the reset it would be 120 since 9:58,
  // and not due.
  EXPECT_TRUE(at(10, 0, 0));
  // The Btrieve road's names set the same state.
  IOCS_INTERVAL_SET(0, 0, 0, 300);
  EXPECT_EQ(dbms::shared_server_inf().CheckInterval, 300u);
  IOCS_TIME_RESET(0, 0, 0);
  EXPECT_EQ(dbms::shared_server_inf().CheckTime.tm_hour, 0);
}

// Relies on the zero interval, under which five seconds are enough. The block's status comes back
// unchanged whether or not the check runs.
TEST_F(IntervalTest, InitiateRunsTheNetworkCheckWhenDue) {
  block->NetCheckDrive = 'F';
  std::snprintf(block->PathText, sizeof block->PathText, "WBTRV /T:\\\\srv\\share\\F010.DBX");
  block->Status = 6;
  at(10, 0, 0);
  env->at(2024, 5, 1, 10, 0, 0);
  EXPECT_EQ(DBMS_INITIATE(0, "c", msg.data(), block.get(), 41, 0, 0), 6);
  EXPECT_TRUE(env->probed.empty());  // not due
  env->at(2024, 5, 1, 10, 0, 5);
  EXPECT_EQ(DBMS_INITIATE(0, "c", msg.data(), block.get(), 41, 0, 0), 6);
  EXPECT_EQ(env->probed, (std::vector<std::string>{"\\\\srv"}));
  // Without "/T:" followed by a backslash: no check.
  std::snprintf(block->PathText, sizeof block->PathText, "/T:srv");
  env->at(2024, 5, 1, 10, 0, 10);
  DBMS_INITIATE(0, "c", msg.data(), block.get(), 41, 0, 0);
  // The check was due again, so the count stays at one because of the path alone.
  EXPECT_EQ(env->probed.size(), 1u);
}

}  // namespace
