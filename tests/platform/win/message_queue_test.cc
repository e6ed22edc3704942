/*
 * Checks the order in which a thread's queue hands out its messages, and how loops and waits
 * behave around it. Most tests queue everything first and then drain it with their own peek or get
 * loop, so the order seen comes from the queue's priorities and not from timing. Handlers and
 * loops record what they get in local vectors, which are compared at the end. The rest covers
 * loops run inside a handler, a send from another thread, and waits that end on a descriptor or a
 * time-out.
 */
#include "platform/win/message_queue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "platform/win/clock.h"
#include "platform/win/focus.h"
#include "platform/win/input.h"
#include "platform/win/timer.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;
using wintest::Seen;

namespace {

class MessageQueueTest : public wintest::WinTest {};

// The timer falls due first and the quit is posted last, yet the timer comes out last and the quit
// ahead of the paint: the kind of message decides, and only the two posted messages keep their
// posting order.
TEST_F(MessageQueueTest, PostedThenQuitThenPaintThenTimer) {
  auto clock = std::make_shared<pw::VirtualClock>();
  // The clock is replaced before the timer is set, so that the advance by 100 makes the 100 ms
  // timer due without real waiting.
  pw::set_clock(clock);
  std::vector<Seen> log;
  HWND w = wintest::logging_window(log, 0, 0, pw::WS_VISIBLE);
  pw::set_timer(w, 7, 100);
  clock->advance(100);
  pw::invalidate(w);
  pw::post_message(w, pw::WM_USER + 1, 0, 0);
  pw::post_message(w, pw::WM_USER + 2, 0, 0);
  pw::post_quit_message(3);

  std::vector<UINT> order;
  pw::MSG m;
  // peek_message returns true for WM_QUIT as well, so this loop runs past the quit and still sees
  // the paint and the timer; a get_message loop would stop there.
  while (pw::peek_message(&m)) {
    order.push_back(m.message);
    pw::dispatch_message(m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{pw::WM_USER + 1, pw::WM_USER + 2, pw::WM_QUIT, pw::WM_PAINT, pw::WM_TIMER}));
  EXPECT_EQ(pw::paint_count(w), 1);
}

TEST_F(MessageQueueTest, PeekWithoutRemovingLeavesTheMessage) {
  std::vector<Seen> log;
  HWND a = wintest::logging_window(log);
  HWND b = wintest::logging_window(log);
  pw::post_message(a, pw::WM_USER, 1, 0);
  pw::post_message(b, pw::WM_USER, 2, 0);
  pw::MSG m;
  // PM_NOREMOVE shows message 1 but keeps it queued, which is why the unfiltered peek after the
  // filtered one finds it again.
  ASSERT_TRUE(pw::peek_message(&m, 0, 0, 0, pw::PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  // A window filter skips the other window's message and leaves it queued.
  ASSERT_TRUE(pw::peek_message(&m, b, 0, 0, pw::PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(pw::peek_message(&m));
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_FALSE(pw::peek_message(&m));
  // Posting to a handle that is no window is reported by the return value.
  EXPECT_FALSE(pw::post_message(0xBAD0, pw::WM_USER, 0, 0));
}

TEST_F(MessageQueueTest, NestedLoopInsideAHandlerDispatchesTheRest) {
  std::vector<int> order;
  HWND w = pw::create_window({.proc = [&](HWND h, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    if (m != pw::WM_USER) return 0;
    order.push_back(static_cast<int>(wp));
    // Only message 1 pumps. Its post of 3 lands behind the waiting 2, so the inner loop takes 2
    // and then 3, and -1 marks the return to the handler of 1.
    if (wp == 1) {
      pw::post_message(h, pw::WM_USER, 3, 0);
      pw::pump_messages();  // runs 2 and 3 before 1 returns
      order.push_back(-1);
    }
    return 0;
  }});
  pw::post_message(w, pw::WM_USER, 1, 0);
  pw::post_message(w, pw::WM_USER, 2, 0);
  EXPECT_TRUE(pw::pump_messages());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -1}));
}

TEST_F(MessageQueueTest, PumpUntilPostsQuitAgainForTheOuterLoop) {
  pw::post_quit_message(5);
  // The condition never holds, so only the quit can end this loop. The quit must then still be
  // there for the next get_message, with its exit code 5.
  EXPECT_FALSE(pw::pump_until([] { return false; }));
  pw::MSG m;
  EXPECT_FALSE(pw::get_message(&m));
  EXPECT_EQ(m.message, pw::WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
}

// Keys typed ahead wait behind what a handler posted (a dialog's first
// step, which gives a field the focus): posted messages come before
// keyboard input, and the keys then reach the window focused meanwhile,
// in their order.
TEST_F(MessageQueueTest, PostedMessagesComeBeforeKeysTypedAhead) {
  std::vector<Seen> log;
  HWND before = wintest::logging_window(log, 0, 0, pw::WS_VISIBLE);
  HWND field = wintest::logging_window(log, 0, 0, pw::WS_VISIBLE);
  pw::set_focus(before);
  pw::press_key('9');
  pw::post_message(before, pw::WM_USER, 0, 0);
  pw::press_key(pw::VK_RETURN);
  pw::MSG m;
  std::vector<std::pair<UINT, HWND>> order;
  while (pw::peek_message(&m)) {
    // Both windows are visible and may ask to be painted; paints are handled here but kept out of
    // the order, which is about posted messages and keys.
    if (m.message == pw::WM_PAINT) pw::dispatch_message(m);
    else order.push_back({m.message, m.hwnd});
    // The focus moves when the posted message is taken, before any key is. Both keys were pressed
    // while the first window had the focus, yet all four key messages go to the field.
    if (m.message == pw::WM_USER) pw::set_focus(field);
  }
  const std::vector<std::pair<UINT, HWND>> want = {{pw::WM_USER, before},  {pw::WM_KEYDOWN, field},
                                                   {pw::WM_KEYUP, field},  {pw::WM_KEYDOWN, field},
                                                   {pw::WM_KEYUP, field}};
  EXPECT_EQ(order, want);
}

TEST_F(MessageQueueTest, TranslateQueuesTheCharacterNext) {
  std::vector<Seen> log;
  HWND w = wintest::logging_window(log, 0, 0, pw::WS_VISIBLE);
  pw::set_focus(w);
  pw::inject_key(pw::VK_LSHIFT, true);
  pw::press_key('A');
  pw::inject_key(pw::VK_LSHIFT, false);
  pw::press_key('B');
  pw::MSG m;
  std::string typed;
  while (pw::peek_message(&m)) {
    // Translating before dispatching queues the WM_CHAR ahead of the keys still waiting, so each
    // character follows its own key-down in the log. Shift gives a key-down but no character,
    // hence two key-downs before the first WM_CHAR.
    pw::translate_message(m);
    if (m.message == pw::WM_CHAR) typed += static_cast<char>(m.wParam);
    pw::dispatch_message(m);
  }
  // Shift was up again when B was injected, but down when A's key-down
  // was taken: the state is that of the message, not of the injection.
  EXPECT_EQ(typed, "Ab");
  EXPECT_EQ(wintest::only(log, {pw::WM_KEYDOWN, pw::WM_CHAR}),
            (std::vector<UINT>{pw::WM_KEYDOWN, pw::WM_KEYDOWN, pw::WM_CHAR, pw::WM_KEYDOWN, pw::WM_CHAR}));
}

TEST_F(MessageQueueTest, SendFromAnotherThreadRunsOnTheOwningThread) {
  std::thread::id ran_on;
  HWND w = pw::create_window({.proc = [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    if (m != pw::WM_USER) return 0;
    ran_on = std::this_thread::get_id();
    return static_cast<LRESULT>(wp * 2);
  }});
  LRESULT answer = 0;
  std::thread other([&] {
    // The send returns only once the handler has answered, so the post after it cannot arrive
    // before the sent message has run. Getting WM_USER + 1 below therefore shows that the send is
    // done.
    answer = pw::send_message(w, pw::WM_USER, 21, 0);
    pw::post_message(w, pw::WM_USER + 1, 0, 0);
  });
  // The owning thread runs the sent message inside its own wait.
  pw::MSG m;
  ASSERT_TRUE(pw::get_message(&m));
  EXPECT_EQ(m.message, pw::WM_USER + 1);
  // Joining first makes it valid to read the answer the other thread wrote: 21 * 2 = 42.
  other.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, WaitReturnsForADescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  int ready = -1;
  // The byte is already in the pipe, so the endless wait returns at once. Only the read end is
  // watched, and the result is the descriptor itself, not its index.
  EXPECT_EQ(pw::wait_for_input(pw::INFINITE, std::span<const int>(fds, 1), &ready), pw::WaitResult::Descriptor);
  EXPECT_EQ(ready, fds[0]);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(MessageQueueTest, WaitTimesOutOnTheRealClock) {
  uint64_t start = pw::now_ms();
  EXPECT_EQ(pw::wait_for_input(30), pw::WaitResult::Timeout);
  // Only the lower bound is checked, since a busy machine may wake the thread late.
  EXPECT_GE(pw::now_ms() - start, 30u);
}

}  // namespace
