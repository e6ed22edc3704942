/*
 * Checks the window system's timers against a clock the tests move by hand, so no test has to wait
 * for a period to pass in real time. The fixture installs a virtual clock before each test, and
 * the inherited tear-down resets the window system afterwards. A test sets timers, advances the
 * clock and drains the queue, which both delivers the timer messages and tells which ids fired.
 * The clock change test does without the fixture, because its timer must start on another clock.
 */
#include "platform/win/timer.h"

#include <gtest/gtest.h>

#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/reset.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

class TimerTest : public wintest::WinTest {
 protected:
  void SetUp() override { pw::set_clock(m_clock); }
  std::shared_ptr<pw::VirtualClock> m_clock = std::make_shared<pw::VirtualClock>();

  // Takes every message now in the queue; returns the timer ids seen.
  std::vector<UINT_PTR> drain() {
    std::vector<UINT_PTR> ids;
    pw::MSG m;
    // The loop ends because the virtual clock stands still while it runs: a timer already taken is
    // not due again until the test advances the time.
    while (pw::peek_message(&m)) {
      if (m.message == pw::WM_TIMER) ids.push_back(m.wParam);
      // Timer callbacks and window procedures run from here, so tests that count calls rely on
      // this dispatch and not only on the returned ids.
      pw::dispatch_message(m);
    }
    return ids;
  }
};

TEST_F(TimerTest, FiresOnlyWhenTheClockHasAdvancedAndOnceWhenOverdue) {
  HWND w = pw::create_window({});
  EXPECT_EQ(pw::set_timer(w, 5, 1000), 5u);
  m_clock->advance(999);
  EXPECT_TRUE(drain().empty());
  m_clock->advance(1);
  EXPECT_EQ(drain(), (std::vector<UINT_PTR>{5}));
  EXPECT_TRUE(drain().empty());
  m_clock->advance(5000);  // five periods late: still one message
  EXPECT_EQ(drain(), (std::vector<UINT_PTR>{5}));
  EXPECT_TRUE(pw::kill_timer(w, 5));
  m_clock->advance(5000);
  EXPECT_TRUE(drain().empty());
  EXPECT_FALSE(pw::kill_timer(w, 5));
}

TEST_F(TimerTest, CallbackRunsInsteadOfTheWindowProcedureAndMayKillItsTimer) {
  int to_window = 0, to_callback = 0;
  HWND w = pw::create_window({.proc = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == pw::WM_TIMER) ++to_window;
    return 0;
  }});
  pw::set_timer(w, 9, 50, [&](HWND h, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(h, w);
    EXPECT_EQ(msg, pw::WM_TIMER);
    EXPECT_EQ(id, 9u);
    ++to_callback;
    pw::kill_timer(h, id);
  });
  m_clock->advance(50);
  drain();
  m_clock->advance(50);
  drain();
  EXPECT_EQ(to_callback, 1);
  EXPECT_EQ(to_window, 0);
}

TEST_F(TimerTest, ThreadTimerGetsAFreshIdAndTheEarliestFiresFirst) {
  std::vector<UINT_PTR> order;
  UINT_PTR a = pw::set_timer(0, 0, 300, [&](HWND, UINT, UINT_PTR id, DWORD) { order.push_back(id); });
  UINT_PTR b = pw::set_timer(0, 0, 100, [&](HWND, UINT, UINT_PTR id, DWORD) { order.push_back(id); });
  EXPECT_NE(a, b);
  // At 300 both are due: b since 100, a only now. b comes first although it was set later, and
  // appears once although three of its periods have passed.
  m_clock->advance(300);
  drain();
  EXPECT_EQ(order, (std::vector<UINT_PTR>{b, a}));
}

TEST_F(TimerTest, RefusedWithoutAWindowOrWhenNoneIsLeft) {
  EXPECT_EQ(pw::set_timer(0xBAD0, 1, 10), 0u);
  HWND w = pw::create_window({});
  pw::set_timer_limit(1);
  EXPECT_NE(pw::set_timer(w, 1, 10), 0u);
  EXPECT_EQ(pw::set_timer(w, 2, 10), 0u);
  EXPECT_NE(pw::set_timer(w, 1, 20), 0u);  // restarting one it holds is no new timer
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers) {
  HWND w = pw::create_window({});
  pw::set_timer_limit(1);
  pw::set_timer(w, 1, 10);
  pw::destroy_window(w);
  m_clock->advance(10);
  EXPECT_TRUE(drain().empty());
  // With a limit of one, this succeeds only if destroying the first window gave its timer back.
  EXPECT_NE(pw::set_timer(pw::create_window({}), 1, 10), 0u);
}

TEST_F(TimerTest, AWaitUnderTheVirtualClockJumpsToTheNextTimer) {
  HWND w = pw::create_window({});
  pw::set_timer(w, 1, 2000);
  uint64_t start = pw::now_ms();
  pw::MSG m;
  // Nothing advances the clock here, so the wait itself must move it to 2000. The next firing
  // would be at 4000, so the later wait of 500 times out at 2500.
  ASSERT_TRUE(pw::get_message(&m));
  EXPECT_EQ(m.message, pw::WM_TIMER);
  EXPECT_EQ(pw::now_ms() - start, 2000u);
  EXPECT_EQ(pw::wait_for_input(500), pw::WaitResult::Timeout);
  EXPECT_EQ(pw::now_ms() - start, 2500u);
}

}  // namespace

namespace {

TEST(TimerClock, AChangeOfClockKeepsTheTimeLeft) {
  HWND w = pw::create_window({});
  pw::set_timer(w, 1, 300);
  auto clock = std::make_shared<pw::VirtualClock>(50);
  pw::set_clock(clock);
  pw::MSG m;
  clock->advance(290);  // a few real milliseconds may have gone by before the change
  // At least 10 ms of the 300 remain, less what passed before the change; another 10 covers them
  // all.
  EXPECT_FALSE(pw::peek_message(&m));
  clock->advance(10);
  EXPECT_TRUE(pw::peek_message(&m));
  EXPECT_EQ(m.message, pw::WM_TIMER);
  pw::reset_window_system();
}

}  // namespace
