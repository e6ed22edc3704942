/*
 * Runs blocking waits that keep dispatching window messages, on a clock that scripted input moves
 * forward. Logging windows record what arrives during a wait, and the scripts also destroy
 * windows, post messages and answer message boxes at chosen moments. An input.left() of 0 at the
 * end shows that the wait lasted until the whole script was used up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/util/runtime/message_pump.h"
#include "platform/win/clock.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/properties.h"
#include "platform/win/test_driver.h"
#include "platform/win/timer.h"
#include "tests/common/util/runtime/runtime_test_support.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;
using runtimetest::count;
using runtimetest::Logged;

namespace {

class TimerWaitTest : public runtimetest::WindowTest {};

TEST_F(TimerWaitTest, WaitsItsTimeWhileEveryWindowKeepsWorking) {
  std::vector<Logged> owner_log, other_log;
  HWND owner = runtimetest::logging_window(owner_log);
  HWND other = runtimetest::logging_window(other_log);
  pw::set_focus(other);
  pw::set_timer(other, 9, 500);
  // Two steps reach just 1400 ms, so the third, at 2100 ms, is the first that can end a 2000 ms
  // wait. The character goes to the window with the focus, which is not the one that owns the
  // wait.
  ScriptedInput input(InputScript().advance(700).chars("A").advance(700).advance(700));
  const uint64_t start = pw::now_ms();
  char msg[64] = {};
  Timer(owner, "R7714070", msg, 2000);
  EXPECT_GE(pw::now_ms() - start, 2000u);
  // The property stays on the owner after the call returns.
  EXPECT_EQ(pw::get_prop(owner, "IOCSTimer"), 2u);
  EXPECT_EQ(count(other_log, pw::WM_CHAR), 1);
  // One timer message is expected for each of the three steps, although four 500 ms periods fit
  // into 2100 ms.
  EXPECT_EQ(count(other_log, pw::WM_TIMER), 3);
  EXPECT_EQ(input.left(), 0u);
}

TEST_F(TimerWaitTest, NoTimerLeftSkipsTheWaitWithAMessage) {
  std::vector<Logged> log;
  HWND owner = runtimetest::logging_window(log);
  // With a limit of zero no timer can be set, so Timer has to report the failure through both msg
  // and a box instead of waiting.
  pw::set_timer_limit(0);
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  char msg[32];
  // Filling the buffer with 'x' leaves no NUL in it, so the comparison below holds only if Timer
  // writes its own terminator.
  std::memset(msg, 'x', sizeof msg);
  Timer(owner, "R7714070", msg, 100);
  EXPECT_STREQ(msg, "Too many Timer");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
  EXPECT_EQ(boxes.shown()[0].text, "Too many Timer");
}

TEST_F(TimerWaitTest, OwnerDestroyedDuringTheWaitEndsItWithOneMessage) {
  std::vector<Logged> log;
  HWND owner = runtimetest::logging_window(log);
  // The owner goes after 100 of the 1000 ms, and its property with it. The scripted answer closes
  // the box that follows, so the wait can end.
  ScriptedInput input(InputScript()
                          .advance(100)
                          .then("the window goes", [&] { pw::destroy_window(owner); })
                          .answer(pw::IDOK));
  char msg[32] = {};
  Timer(owner, "R7714070", msg, 1000);
  auto shown = input.boxes_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "GetProp Fault");
  // The caption is a fixed text, unlike the case above where the box carries the caller's name.
  EXPECT_EQ(shown[0].caption, "TimerProc() in IOCS");
  EXPECT_EQ(shown[0].style, pw::MB_OK | pw::MB_ICONEXCLAMATION);
  EXPECT_TRUE(pw::beeps().empty());
  EXPECT_EQ(input.left(), 0u);
}

TEST_F(TimerWaitTest, ATimerInsideAnotherWaitEndsFirst) {
  WORD word = 1;
  std::vector<int> order;
  std::vector<Logged> log;
  HWND owner = runtimetest::logging_window(log, [&](HWND w, UINT m, WPARAM) {
    // The callback runs for every message the window gets, including those dispatched during the
    // nested wait, so anything but the retry message must return early or Timer would be entered
    // again.
    if (m != pw::WM_USER + 1) return;
    char msg[32] = {};
    Timer(w, "c", msg, 300);  // a retry pause inside a handler
    order.push_back(1);
    // Clearing the word is what releases the outer Waiting3, and it happens after the inner 300 ms
    // (two steps of 150) have passed. The order is therefore 1, then 2.
    word = 0;
  });
  ScriptedInput input(InputScript()
                          .then("retry", [&] { pw::post_message(owner, pw::WM_USER + 1, 0, 0); })
                          .advance(150)
                          .advance(150));
  Waiting3(&word);
  order.push_back(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(input.left(), 0u);
}

}  // namespace
