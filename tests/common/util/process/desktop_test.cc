/*
 * Tests RemoteSession, YorbKeyboardStateSet and ShiftSet on the simulated window system: a test
 * prepares a metric, the focus or the input method state, makes the call and reads the state back.
 * The reset after each test keeps those settings from reaching the next one.
 */
#include "common/util/process/desktop.h"

#include <gtest/gtest.h>

#include "platform/win/focus.h"
#include "platform/win/ime.h"
#include "platform/win/keyboard.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

class DesktopTest : public ::testing::Test {
 protected:
  void TearDown() override { pw::reset_window_system(); }
};

TEST_F(DesktopTest, RemoteSessionFollowsTheSessionMetric) {
  EXPECT_EQ(RemoteSession(), 0);
  pw::set_system_metric(pw::SM_REMOTESESSION, 1);
  EXPECT_NE(RemoteSession(), 0);
}

TEST_F(DesktopTest, ToggleKeyReachesTheWantedStateThroughTheOwnQueue) {
  int presses = 0;
  HWND field = pw::create_window({.class_name = "Field", .style = pw::WS_VISIBLE,
                                  .proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    if (m == pw::WM_KEYDOWN && wp == pw::VK_CAPITAL) ++presses;
                                    return pw::def_window_proc(h, m, wp, lp);
                                  }});
  // Key messages go to the window with the focus, so the counting window needs it before the
  // calls.
  pw::set_focus(field);
  YorbKeyboardStateSet(pw::VK_CAPITAL, 1);
  // No message has been pumped yet, so this call must already see the state set by the first one;
  // a second press would switch the key off again.
  YorbKeyboardStateSet(pw::VK_CAPITAL, 1);  // already on: nothing more
  pw::pump_messages();
  EXPECT_EQ(presses, 1);
  // Bit 0 of the key state is the toggle, apart from the bit for a key held down.
  EXPECT_TRUE(pw::get_key_state(pw::VK_CAPITAL) & 1);
  YorbKeyboardStateSet(pw::VK_CAPITAL, 0);
  pw::pump_messages();
  EXPECT_EQ(presses, 2);
  EXPECT_FALSE(pw::get_key_state(pw::VK_CAPITAL) & 1);
}

TEST_F(DesktopTest, InputModeByKindKeepsRomanInput) {
  struct Case {
    int kind;
    DWORD before;
    DWORD after;
  };
  // Only bit 16, roman input, survives from the old mode: kind 4 turns 16 into 16 + 11 = 27, and
  // kind 2 turns 17 into 16 + 8 = 24, dropping the 1.
  const Case cases[] = {
      {2, 0, 8},   {3, 0, 3},   {9, 0, 3},   {4, 0, 11}, {10, 0, 11}, {5, 0, 9},
      {8, 0, 9},   {0, 0, 1},   {11, 0, 1},  {4, 16, 27}, {2, 16 | 1, 24},
  };
  for (const auto& c : cases) {
    HWND field = pw::create_window({.class_name = "Field"});
    pw::ime_set_conversion(field, c.before, 7);
    ShiftSet(field, 1, c.kind);
    DWORD conversion = 0, sentence = 0;
    pw::ime_get_conversion(field, &conversion, &sentence);
    EXPECT_EQ(conversion, c.after) << "kind " << c.kind;
    EXPECT_EQ(sentence, 7u) << "kind " << c.kind;
    EXPECT_TRUE(pw::ime_get_open(field));
    pw::destroy_window(field);
  }
}

TEST_F(DesktopTest, KindOneAndModeZeroAndNoContext) {
  HWND field = pw::create_window({.class_name = "Field"});
  pw::ime_set_conversion(field, 16, 0);
  ShiftSet(field, 1, 1);  // nothing changes, not even opening
  EXPECT_FALSE(pw::ime_get_open(field));
  // Opened first so that the closing by mode 0 can be seen.
  pw::ime_set_open(field, true);
  ShiftSet(field, 0, 5);
  EXPECT_FALSE(pw::ime_get_open(field));
  // Without an input context the call has nothing to open, so the state stays closed.
  pw::ime_associate(field, false);
  ShiftSet(field, 1, 4);
  pw::ImeState s;
  pw::ime_state(field, &s);
  EXPECT_FALSE(s.open);
}

}  // namespace
