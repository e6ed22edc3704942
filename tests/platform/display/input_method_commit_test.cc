// Text the input method's conversion engine commits reaches the window
// whole, however long the commit: a line of kanji converted at once
// (more than fits the first buffer Xlib is asked with) arrives complete.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/utf8.h"
#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_windows.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;

TEST(X11InputMethodCommit, ALongConvertedLineArrivesWhole) {
  testsupport::UimDisplay served;
  ASSERT_NO_FATAL_FAILURE(served.start());
  const std::string& d = served.display();
  testsupport::XWindows& screen = served.screen();

  std::string typed;
  HWND top = win::create_window({.class_name = "ImCommitTest", .text = "im", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                 .proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
                                   return win::def_window_proc(h, msg, wp, lp);
                                 },
                                 .x = 10, .y = 10, .cx = 200, .cy = 100});
  ASSERT_TRUE(top);
  const uint32_t xid = testsupport::focused_window(top, screen);
  ASSERT_NE(xid, 0u) << "the window did not get the keyboard";
  ASSERT_TRUE(display::input_method_open()) << "the input method was not opened";
  const std::string xdo = "DISPLAY=" + d + " xdotool ";
  auto xdotool = [&](const std::string& args) { testsupport::shell_output(xdo + args); };

  // The engine on, a line of words read in kana, converted and committed
  // in one; the engine off, and a key typed directly marks the end.
  xdotool("key shift+space");
  xdotool("type kokuritsukokkaitoshokantoukyoutochijinaikakusouridaijinkokusaikuukoushinkansen");
  xdotool("key space Return shift+space");
  xdotool("type !");
  ASSERT_TRUE(pump_for([&] { return !typed.empty() && typed.back() == '!'; })) << "the closing key never came";
  // 25 kanji: 75 bytes as the input method gives them.
  EXPECT_EQ(typed, "国立国会図書館東京都知事内閣総理大臣国際空港新幹線!") << platform::codepage::to_utf8(typed);
  win::destroy_window(top);
}

}  // namespace
