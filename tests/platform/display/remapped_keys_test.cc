// Keys typed by a program that binds each key symbol it lacks to a spare
// key code for the moment of one key (xdotool, remote desktops, on-screen
// keyboards): half-width kana, ASCII and digits at 0 ms between keys
// arrive whole and in order, each read with the keyboard mapping of the
// moment it was sent, not of the moment it was handled; typed (XTest)
// and sent to the window (XSendEvent); with Xlib's own input method and
// through an input method server (one program each, as a process
// connects to one display once).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/display_pump.h"
#include "tests/support/own_display.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;

TEST(X11RemappedKeys, KanaAsciiAndDigitsTypedAtOnceArriveWhole) {
  testsupport::OwnDisplay own("800x600x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  const std::string& d = own.name();
  testsupport::XWindows& screen = own.screen();
  // Through an input method server (uim-xim), or Xlib's own input method.
  std::unique_ptr<testsupport::XClient> im;
  if (YORB_WITH_IM_SERVER) {
    im = std::make_unique<testsupport::XClient>(d, std::vector<std::string>{"uim-xim"},
                                                std::vector<std::string>{"LC_ALL=ja_JP.UTF-8"});
    ASSERT_TRUE(testsupport::wait_until([&] { return screen.selection_owner("@server=uim") != 0; },
                                        testsupport::kDisplayLimitMs))
        << "uim-xim did not start";
    ::setenv("XMODIFIERS", "@im=uim", 1);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  }
  std::string typed;
  HWND top = win::create_window({.class_name = "KanaTest", .text = "kana", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                 .proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
                                   return win::def_window_proc(h, msg, wp, lp);
                                 },
                                 .x = 10, .y = 10, .cx = 300, .cy = 200});
  ASSERT_TRUE(top);
  win::set_focus(top);
  const auto xid = [&] { return static_cast<uint32_t>(display::x_window_of(top)); };
  ASSERT_TRUE(pump_for([&] { return xid() && screen.viewable(xid()); }));
  ASSERT_TRUE(pump_for([&] { return screen.focus() == xid(); })) << "no input focus";
  // ｱｲｳｴｵｶｷｸｹｺﾊﾟﾊﾞｰ･abcXYZ019 (xdotool reads UTF-8); in Shift-JIS each
  // half-width kana is one byte.
  const std::string utf8 = reinterpret_cast<const char*>(u8"ｱｲｳｴｵｶｷｸｹｺﾊﾟﾊﾞｰ･abcXYZ019");
  const std::string want = "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xCA\xDF\xCA\xDE\xB0\xA5" "abcXYZ019";
  const char* delays[] = {"0", "12"};
  // Typed as a keyboard types (XTest), and sent to the window (XSendEvent).
  const std::string ways[] = {"", "--window " + std::to_string(xid()) + " "};
  for (int round = 0; round < 10; ++round)
    for (const std::string& way : ways)
    for (const char* delay : delays) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << delay << " ms between keys, "
                                      << (way.empty() ? "typed" : "sent to the window"));
      typed.clear();
      testsupport::shell_output("LC_ALL=C.UTF-8 DISPLAY=" + d + " xdotool type " + way + "--delay " + delay + " '" + utf8 + "'");
      pump_for([&] { return typed.size() >= want.size(); }, 10000);
      // Whatever else was going to come has come by now.
      pump_for([] { return false; }, 100);
      ASSERT_EQ(typed, want);
    }
  win::destroy_window(top);
}

}  // namespace
