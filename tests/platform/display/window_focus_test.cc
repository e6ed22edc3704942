// The input focus without anybody to give it: no window manager, then a
// window manager (openbox) that gives no focus to new windows. A window
// shown takes the focus itself; a box shown over it takes it next; when
// the box goes away under the pointer its owner, active again, takes the
// focus back, and keys typed then (nobody clicks) reach it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

TEST(X11Focus, ShownAndReactivatedWindowsTakeTheFocusThemselves) {
  testsupport::OwnDisplay own("800x600x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  const std::string& d = own.name();
  testsupport::XWindows& screen = own.screen();
  const std::string xdo = "DISPLAY=" + d + " xdotool ";

  std::string typed;
  auto proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
    return win::def_window_proc(h, msg, wp, lp);
  };
  auto xid_of = [](HWND h) { return static_cast<uint32_t>(display::x_window_of(h)); };

  // One round: a frame, a box over it closed under the pointer, keys.
  auto round = [&](const char* name) {
    SCOPED_TRACE(name);
    HWND frame = win::create_window({.class_name = "FocusFrame", .text = "frame", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                     .proc = proc, .x = 0, .y = 0, .cx = 500, .cy = 400});
    ASSERT_TRUE(frame);
    win::set_focus(frame);
    ASSERT_TRUE(pump_for([&] { return xid_of(frame) && screen.viewable(xid_of(frame)); })) << screen.titles();
    EXPECT_TRUE(pump_for([&] { return screen.focus() == xid_of(frame); })) << "the shown window did not take the focus";

    HWND box = win::create_window({.class_name = "FocusBox", .text = "box", .style = win::WS_POPUPWINDOW | win::WS_CAPTION | win::WS_VISIBLE,
                                   .owner = frame, .proc = proc, .x = 100, .y = 100, .cx = 200, .cy = 120});
    ASSERT_TRUE(box);
    win::set_active_window(box);
    win::set_focus(box);
    ASSERT_TRUE(pump_for([&] { return xid_of(box) && screen.viewable(xid_of(box)); }));
    EXPECT_TRUE(pump_for([&] { return screen.focus() == xid_of(box); })) << "the box did not take the focus";
    // The pointer rests on the box; the box goes away under it.
    testsupport::shell_output(xdo + "mousemove 150 150");
    const uint32_t box_xid = xid_of(box);
    win::destroy_window(box);
    ASSERT_TRUE(pump_for([&] { return !screen.viewable(box_xid); }));
    EXPECT_EQ(win::get_active_window(), frame);
    EXPECT_TRUE(pump_for([&] { return screen.focus() == xid_of(frame); })) << "the owner did not take the focus back";
    typed.clear();
    testsupport::shell_output(xdo + "key --delay 20 h o m e");
    EXPECT_TRUE(pump_for([&] { return typed == "home"; }, 5000)) << "keys after the box closed: " << typed;
    win::destroy_window(frame);
    pump_for([&] { return !screen.viewable(xid_of(frame)); }, 2000);
  };

  round("no window manager");

  // A window manager that gives new windows no focus.
  testsupport::WindowManager wm(d, testsupport::WindowManager::NewWindows::Unfocused);
  ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
  round("a window manager that gives no focus to new windows");
}

}  // namespace
