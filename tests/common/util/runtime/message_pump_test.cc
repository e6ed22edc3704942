/*
 * Drives MessageQueue, which empties the thread's queue, and the Waiting functions, which pump
 * until a flag or word clears or WM_USER arrives. The tests post messages to logging windows, run
 * a pump and compare what was dispatched with what is still queued. Where a wait has to last,
 * ScriptedInput acts during it: its steps advance the time, so that timers fire, and then post the
 * message that ends the wait.
 */
#include "common/util/runtime/message_pump.h"

#include <gtest/gtest.h>

#include <time.h>

#include <ctime>

#include "platform/win/message_queue.h"
#include "platform/win/test_driver.h"
#include "platform/win/timer.h"
#include "tests/common/util/runtime/runtime_test_support.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;
using runtimetest::count;
using runtimetest::Logged;

namespace {

// All three lie above WM_USER itself, which is the message that ends Waiting2.
constexpr UINT kFirst = pw::WM_USER + 10;
constexpr UINT kSecond = pw::WM_USER + 11;
constexpr UINT kClear = pw::WM_USER + 12;

class MessagePumpTest : public runtimetest::WindowTest {};

// Looks for one message number only and leaves the message in the queue, so the check changes
// nothing.
bool queued(UINT msg) {
  pw::MSG m;
  return pw::peek_message(&m, 0, msg, msg, pw::PM_NOREMOVE);
}

TEST_F(MessagePumpTest, MessageQueueWithoutOwnerDispatchesTheInterruptCommand) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  pw::post_message(w, pw::WM_COMMAND, 64, 0);
  // Without an owner the command with parameter 64 is dispatched like any other message, and the
  // result is FALSE.
  EXPECT_EQ(MessageQueue(0), FALSE);
  EXPECT_EQ(count(log, pw::WM_COMMAND), 1);
  EXPECT_FALSE(pw::has_input());
}

TEST_F(MessagePumpTest, MessageQueueWithOwnerStopsAtTheInterruptCommand) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  // Disabled first, so that the window being enabled afterwards shows that MessageQueue did it.
  pw::enable_window(w, false);
  pw::post_message(w, kFirst, 0, 0);
  pw::post_message(w, pw::WM_COMMAND, 64, 0);
  // Stands behind the command in the queue, and must still be there because the pump stops at the
  // command.
  pw::post_message(w, pw::WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(MessageQueue(w), TRUE);
  EXPECT_EQ(count(log, kFirst), 1);
  EXPECT_EQ(count(log, pw::WM_COMMAND), 0);  // taken, not dispatched
  EXPECT_TRUE(pw::is_window_enabled(w));
  EXPECT_TRUE(queued(pw::WM_KEYDOWN));
}

TEST_F(MessagePumpTest, OnlyTheWholeParameter64Interrupts) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  // The parameter is 65536 + 64 = 65600. A test of the low word alone would see 64 and take this
  // for the interrupt.
  pw::post_message(w, pw::WM_COMMAND, MAKEWPARAM(64, 1), 0);  // a notification of control 64
  EXPECT_EQ(MessageQueue(w), FALSE);
  EXPECT_EQ(count(log, pw::WM_COMMAND), 1);
}

TEST_F(MessagePumpTest, PumpsKeepTheQuitMessageForTheOuterLoop) {
  struct Case {
    const char* name;
    std::function<void()> pump;
  };
  // Neither value is cleared here and no WM_USER is posted, so only the quit message can end the
  // waits.
  BYTE flag = 1;
  WORD word = 1;
  const Case cases[] = {
      {"MessageQueue", [] { MessageQueue(0); }},
      {"Waiting1", [&] { Waiting1(&flag); }},
      {"Waiting2", [] { Waiting2(); }},
      {"Waiting3", [&] { Waiting3(&word); }},
      {"Waiting4", [&] { Waiting4(0, &word); }},
  };
  for (const auto& c : cases) {
    pw::post_quit_message(5);
    c.pump();
    pw::MSG m;
    // The pump has met the quit message but must leave it, with its code 5, for the loop outside,
    // which would otherwise run on.
    ASSERT_TRUE(pw::peek_message(&m)) << c.name;
    EXPECT_EQ(m.message, pw::WM_QUIT) << c.name;
    EXPECT_EQ(m.wParam, 5u) << c.name;
  }
}

TEST_F(MessagePumpTest, WaitsThatHoldAlreadyReturnWithoutPumping) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  pw::post_message(w, kFirst, 0, 0);
  // The value is not zero, but bit 0 is clear, so Waiting1 has nothing to wait for.
  BYTE flag = 0xFE;  // only bit 0 counts
  Waiting1(&flag);
  WORD word = 0;
  Waiting3(&word);
  Waiting4(w, &word);
  EXPECT_EQ(count(log, kFirst), 0);
  EXPECT_TRUE(queued(kFirst));
}

TEST_F(MessagePumpTest, Waiting1EndsWhenAHandlerClearsBitZero) {
  BYTE flag = 0x03;
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log, [&](HWND, UINT m, WPARAM) {
    // 0x03 becomes 0x02: the flag is still not zero, yet the wait ends.
    if (m == kClear) flag &= ~1;
  });
  ScriptedInput input(InputScript().advance(50).then("commit", [&] { pw::post_message(w, kClear, 0, 0); }));
  Waiting1(&flag);
  EXPECT_EQ(flag, 0x02);
  // Nothing left means that the wait lasted through the whole script and did not return early.
  EXPECT_EQ(input.left(), 0u);
}

TEST_F(MessagePumpTest, FlagWaitsKeepTimersFiringUntilTheirConditionHolds) {
  struct Case {
    const char* name;
    std::function<void(HWND, BYTE&, WORD&)> wait;
  };
  // Each wait looks at the flag or at the word. The handler below clears both, so one handler
  // serves all cases.
  const Case cases[] = {
      {"Waiting1", [](HWND, BYTE& flag, WORD&) { Waiting1(&flag); }},
      {"Waiting3", [](HWND, BYTE&, WORD& word) { Waiting3(&word); }},
      {"Waiting4", [](HWND w, BYTE&, WORD& word) { Waiting4(w, &word); }},
  };
  for (const auto& c : cases) {
    BYTE flag = 1;
    WORD active_input = 3001;
    std::vector<Logged> log;
    HWND w = runtimetest::logging_window(log, [&](HWND, UINT m, WPARAM) {
      if (m == kClear) flag = 0, active_input = 0;
    });
    ScriptedInput input(InputScript()
                            .advance(100)
                            .advance(100)
                            .advance(100)
                            .then("field committed", [&] { pw::post_message(w, kClear, 0, 0); }));
    // The timer's period equals one step of the script, so three steps give three ticks before the
    // wait is ended.
    pw::set_timer(w, 7, 100);
    c.wait(w, flag, active_input);
    EXPECT_EQ(count(log, pw::WM_TIMER), 3) << c.name;
    EXPECT_EQ(count(log, kClear), 1) << c.name;
    EXPECT_EQ(input.left(), 0u) << c.name;
    // The procedure refers to variables of this round and the timer would go on firing, so the
    // window must go before the next round.
    pw::destroy_window(w);
  }
}

TEST_F(MessagePumpTest, Waiting2EndsOnWmUserWithoutDispatchingIt) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  pw::post_message(w, kFirst, 0, 0);
  pw::post_message(w, pw::WM_USER, 0, 0);
  pw::post_message(w, kSecond, 0, 0);
  // Takes the messages in order: kFirst is dispatched, WM_USER is removed and ends the wait, and
  // kSecond is not touched.
  Waiting2();
  EXPECT_EQ(count(log, kFirst), 1);
  EXPECT_EQ(count(log, pw::WM_USER), 0);
  EXPECT_TRUE(queued(kSecond));
}

TEST_F(MessagePumpTest, Waiting2SleepsUntilItsMessageArrives) {
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log);
  ScriptedInput input(InputScript().advance(60).advance(60).then("answer", [&] {
    pw::post_message(w, pw::WM_USER, 0, 0);
  }));
  // Two steps of 60 ms make 120 ms, so a 50 ms timer fires twice, at 50 and at 100.
  pw::set_timer(w, 1, 50);
  Waiting2();
  EXPECT_EQ(count(log, pw::WM_TIMER), 2);
  EXPECT_EQ(input.left(), 0u);
}

TEST_F(MessagePumpTest, Waiting4OffersEachMessageToThePreTranslationHook) {
  constexpr UINT kForwardMsg = 0x037F;
  WORD word = 1;
  std::vector<Logged> target_log;
  HWND target = runtimetest::logging_window(target_log, [&](HWND, UINT m, WPARAM) {
    if (m == kClear) word = 0;
  });
  std::vector<UINT> offered;
  HWND hooked = pw::create_window({.class_name = "Host", .proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                     if (m != kForwardMsg) return pw::def_window_proc(h, m, wp, lp);
                                     // lp points to the message that Waiting4 is about to handle.
                                     // A result other than 0 says the hook has taken it, and then
                                     // it does not reach its own window.
                                     auto* msg = reinterpret_cast<const pw::MSG*>(lp);
                                     // Paint messages can turn up without being posted, so they
                                     // are kept out of the list that is compared.
                                     if (msg->message != pw::WM_PAINT) offered.push_back(msg->message);
                                     return msg->message == pw::WM_KEYDOWN;  // the hook takes keys itself
                                   }});
  pw::post_message(target, pw::WM_KEYDOWN, 'A', 0);
  pw::post_message(target, kClear, 0, 0);
  Waiting4(hooked, &word);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(offered, (std::vector<UINT>{pw::WM_KEYDOWN, kClear}));
  EXPECT_EQ(count(target_log, pw::WM_KEYDOWN), 0);
  // The key never became a character, so the hook is asked before the key is translated.
  EXPECT_EQ(count(target_log, pw::WM_CHAR), 0);
  EXPECT_EQ(count(target_log, kClear), 1);
}

TEST_F(MessagePumpTest, NestedWaitsEachEndOnTheirOwnCondition) {
  WORD outer = 1;
  BYTE inner = 1;
  std::vector<std::string> steps;
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log, [&](HWND, UINT m, WPARAM wp) {
    if (m == kFirst) {
      steps.push_back("inner begins");
      // This wait runs inside a handler that the outer wait has dispatched, so the outer one
      // cannot return before it.
      Waiting1(&inner);
      steps.push_back("inner ends");
    }
    // The parameter tells which wait to end: 1 the inner, 2 the outer.
    if (m == kClear && wp == 1) inner = 0;
    if (m == kClear && wp == 2) outer = 0;
  });
  pw::set_timer(w, 1, 100);
  ScriptedInput input(InputScript()
                          .then("start the inner wait", [&] { pw::post_message(w, kFirst, 0, 0); })
                          .advance(100)
                          .then("end the inner wait", [&] { pw::post_message(w, kClear, 1, 0); })
                          .advance(100)
                          .then("end the outer wait", [&] { pw::post_message(w, kClear, 2, 0); }));
  Waiting3(&outer);
  steps.push_back("outer ends");
  EXPECT_EQ(steps, (std::vector<std::string>{"inner begins", "inner ends", "outer ends"}));
  // One tick falls in each wait: the first while the inner one pumps, the second after control is
  // back in the outer one.
  EXPECT_EQ(count(log, pw::WM_TIMER), 2);
  EXPECT_EQ(input.left(), 0u);
}

TEST_F(MessagePumpTest, AWaitSleepsOnTheQueueInsteadOfSpinning) {
  WORD word = 1;
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log, [&](HWND, UINT m, WPARAM) {
    if (m == pw::WM_TIMER) word = 0;
  });
  // There is no input script here, so the 300 ms pass in real time.
  pw::set_timer(w, 1, 300);
  auto ms = [](clockid_t id) {
    timespec t{};
    ::clock_gettime(id, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
  };
  // Wall time shows how long the wait lasted, processor time how much of it was spent working. A
  // loop that kept polling would use close to 300 ms of both; the limits of 250 and 150 leave room
  // for coarse timers and a busy machine.
  const double wall = ms(CLOCK_MONOTONIC), cpu = ms(CLOCK_PROCESS_CPUTIME_ID);
  Waiting3(&word);
  EXPECT_GE(ms(CLOCK_MONOTONIC) - wall, 250.0);
  EXPECT_LT(ms(CLOCK_PROCESS_CPUTIME_ID) - cpu, 150.0);
}

}  // namespace
