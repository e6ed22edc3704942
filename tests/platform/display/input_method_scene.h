// The scene the input method table tests type into: a served display
// (UimDisplay) and two windows of the program on it, "im" holding the
// keyboard and "other" shown beside it, their procedure keeping the
// characters typed and counting clicks; keys and clicks sent by xdotool.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/x11_display.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace testsupport {

// How many times a table runs: the variable's count, else the fallback.
inline int loops_wanted(const char* variable, int fallback) {
  const char* v = std::getenv(variable);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

class ImScene {
 public:
  explicit ImScene(const char* class_name) : m_class(class_name) {}
  ImScene(const ImScene&) = delete;
  ImScene& operator=(const ImScene&) = delete;

  // The display served, both windows up, "im" focused and "other"
  // viewable. Called through ASSERT_NO_FATAL_FAILURE: it fails the test
  // where a piece did not come up.
  void start() {
    ASSERT_NO_FATAL_FAILURE(m_served.start());
    XWindows& screen = m_served.screen();
    top = make_window("im", 10);
    ASSERT_TRUE(top);
    xid = focused_window(top, screen);
    ASSERT_NE(xid, 0u) << "the window did not get the keyboard";
    other = make_window("other", 300);
    ASSERT_TRUE(other);
    ASSERT_TRUE(pump_for([&] {
      other_xid = static_cast<uint32_t>(platform::display::x_window_of(other));
      return other_xid && screen.viewable(other_xid);
    }));
  }

  // A window of the scene's class, typing into the same text.
  HWND make_window(const char* title, int x) {
    namespace win = platform::win;
    return win::create_window({.class_name = m_class, .text = title,
                               .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                               .proc = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
                                 if (msg == win::WM_LBUTTONUP) ++clicks;
                                 return win::def_window_proc(h, msg, wp, lp);
                               },
                               .x = x, .y = 10, .cx = 200, .cy = 100});
  }

  UimDisplay& served() { return m_served; }
  XWindows& screen() { return m_served.screen(); }
  // The serving server; a test that ends it puts the next one here.
  std::unique_ptr<XClient>& im() { return m_served.im(); }

  void xdotool(const std::string& args) { shell_output("DISPLAY=" + m_served.display() + " xdotool " + args); }

  // The key typed, and it alone, within the limit.
  bool key_arrives(const std::string& key, long limit_ms = kDisplayLimitMs) {
    typed.clear();
    xdotool("key " + key);
    return pump_for([&] { return typed == key; }, limit_ms);
  }

  // A click queued behind the keys sent so far (clicks do not go to the
  // server): once the window has it, the server has answered all the keys.
  bool keys_answered() {
    clicks = 0;
    xdotool("mousemove --window " + std::to_string(xid) + " 30 30 click 1");
    return pump_for([&] { return clicks > 0; });
  }

  std::string typed;
  int clicks = 0;  // left button releases seen
  HWND top = 0;
  HWND other = 0;
  uint32_t xid = 0;
  uint32_t other_xid = 0;

 private:
  UimDisplay m_served;
  const char* m_class;
};

}  // namespace testsupport
