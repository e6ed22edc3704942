#include "platform/win/focus.h"

#include <gtest/gtest.h>

#include "platform/win/input.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"

#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;
using wintest::Seen;

namespace {

class FocusTest : public wintest::WinTest {
 protected:
  // Focus messages only, as (window, message) pairs.
  std::vector<std::pair<HWND, UINT>> focus_log() const {
    std::vector<std::pair<HWND, UINT>> out;
    for (auto& s : m_log)
      if (s.msg == pw::WM_SETFOCUS || s.msg == pw::WM_KILLFOCUS) out.push_back({s.hwnd, s.msg});
    return out;
  }

  std::vector<Seen> m_log;
  HWND m_frame = wintest::logging_window(m_log, 0, 0, pw::WS_VISIBLE);
};

TEST_F(FocusTest, KillBeforeSetWithTheOtherWindowAsParameter) {
  HWND a = wintest::logging_window(m_log, m_frame, 1, pw::WS_VISIBLE);
  HWND b = wintest::logging_window(m_log, m_frame, 2, pw::WS_VISIBLE);
  pw::set_focus(a);
  m_log.clear();
  EXPECT_EQ(pw::set_focus(b), a);
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].hwnd, a);
  EXPECT_EQ(m_log[0].msg, pw::WM_KILLFOCUS);
  EXPECT_EQ(m_log[0].wp, b);
  EXPECT_EQ(m_log[1].hwnd, b);
  EXPECT_EQ(m_log[1].msg, pw::WM_SETFOCUS);
  EXPECT_EQ(m_log[1].wp, a);
  EXPECT_EQ(pw::set_focus(b), b);  // no change, no messages
  EXPECT_EQ(m_log.size(), 2u);
}

// Handlers that move the focus again: every window that was told it has
// the focus is told it lost it before any other window is told it has it.
TEST_F(FocusTest, HandlersMovingTheFocusKeepSetAndKillPaired) {
  HWND a = wintest::logging_window(m_log, m_frame, 1, pw::WS_VISIBLE);
  HWND c = wintest::logging_window(m_log, m_frame, 3, pw::WS_VISIBLE);
  // b hands the focus on to c as soon as it gets it (an unarmed field).
  HWND b = pw::create_window({.style = pw::WS_VISIBLE, .parent = m_frame, .id = 2,
                              .proc = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                m_log.push_back({w, m, wp});
                                if (m == pw::WM_SETFOCUS) pw::set_focus(c);
                                return 0;
                              }});
  // a, on losing the focus, first sends it to the frame (a commit handler).
  pw::set_window_proc(a, [&](HWND w, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    m_log.push_back({w, m, wp});
    if (m == pw::WM_KILLFOCUS) pw::set_focus(m_frame);
    return 0;
  });
  pw::set_focus(a);
  m_log.clear();
  using P = std::pair<HWND, UINT>;
  // The latest request wins: a's handler sends the focus to the frame.
  pw::set_focus(b);
  EXPECT_EQ(focus_log(), (std::vector<P>{{a, pw::WM_KILLFOCUS}, {m_frame, pw::WM_SETFOCUS}}));
  EXPECT_EQ(pw::get_focus(), m_frame);
  m_log.clear();
  // b passes it on to c at once; b still hears that it lost it.
  pw::set_focus(b);
  EXPECT_EQ(focus_log(), (std::vector<P>{{m_frame, pw::WM_KILLFOCUS}, {b, pw::WM_SETFOCUS}, {b, pw::WM_KILLFOCUS},
                                         {c, pw::WM_SETFOCUS}}));
  EXPECT_EQ(pw::get_focus(), c);
}

TEST_F(FocusTest, TwoHandlersPassingTheFocusBackAndForthSettle) {
  HWND a = 0, b = 0;
  auto ping = [&](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == pw::WM_SETFOCUS) pw::set_focus(w == a ? b : a);
    return 0;
  };
  a = pw::create_window({.style = pw::WS_VISIBLE, .parent = m_frame, .proc = ping});
  b = pw::create_window({.style = pw::WS_VISIBLE, .parent = m_frame, .proc = ping});
  pw::set_focus(a);
  HWND f = pw::get_focus();
  EXPECT_TRUE(f == a || f == b);
}

// Keys typed while the focus moves (queued, not yet taken) reach the
// window that has the focus when they are taken: typed characters too.
TEST_F(FocusTest, KeysTypedWhileTheFocusMovesReachTheNewFocus) {
  HWND a = wintest::logging_window(m_log, m_frame, 1, pw::WS_VISIBLE);
  HWND b = wintest::logging_window(m_log, m_frame, 2, pw::WS_VISIBLE);
  pw::set_focus(a);
  pw::inject_key(pw::VK_HOME, true);
  pw::inject_chars("x");
  pw::set_focus(b);
  m_log.clear();
  pw::pump_messages();
  std::vector<std::pair<HWND, UINT>> keys;
  for (auto& seen : m_log)
    if (seen.msg == pw::WM_KEYDOWN || seen.msg == pw::WM_CHAR) keys.push_back({seen.hwnd, seen.msg});
  EXPECT_EQ(keys, (std::vector<std::pair<HWND, UINT>>{{b, pw::WM_KEYDOWN}, {b, pw::WM_CHAR}}));
}

TEST_F(FocusTest, DestroyingTheFocusWindowTellsItFirst) {
  HWND a = wintest::logging_window(m_log, m_frame, 1, pw::WS_VISIBLE);
  pw::set_focus(a);
  m_log.clear();
  pw::destroy_window(a);
  EXPECT_EQ(wintest::only(m_log, {pw::WM_KILLFOCUS, pw::WM_DESTROY}),
            (std::vector<UINT>{pw::WM_KILLFOCUS, pw::WM_DESTROY}));
  EXPECT_EQ(pw::get_focus(), 0u);
}

TEST_F(FocusTest, FocusInAnotherTopLevelWindowActivatesIt) {
  HWND other = wintest::logging_window(m_log, 0, 0, pw::WS_VISIBLE);
  HWND child = wintest::logging_window(m_log, other, 1, pw::WS_VISIBLE);
  pw::set_active_window(m_frame);
  m_log.clear();
  pw::set_focus(child);
  EXPECT_EQ(pw::get_active_window(), other);
  ASSERT_GE(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].hwnd, m_frame);
  EXPECT_EQ(m_log[0].msg, pw::WM_ACTIVATE);
  EXPECT_EQ(LOWORD(m_log[0].wp), pw::WA_INACTIVE);
  EXPECT_EQ(pw::get_focus(), child);
}

TEST_F(FocusTest, DisablingTheFocusWindowTakesTheFocusAway) {
  HWND a = wintest::logging_window(m_log, m_frame, 1, pw::WS_VISIBLE);
  pw::set_focus(a);
  pw::enable_window(a, false);
  EXPECT_EQ(pw::get_focus(), 0u);
  EXPECT_EQ(pw::set_focus(0xBAD0), 0u);
}

}  // namespace
