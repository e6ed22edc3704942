// The X11 front end against a real server: Xvfb started once by this
// test, which then checks that a top-level window becomes an X window of
// its place, size and title, that X key events arrive as the platform's
// keys (function keys, Home/End/PgUp/PgDn, which Shift), that typed text
// (ASCII, half-width kana, kanji) arrives as Shift-JIS characters, that a
// click arrives as a click, and that the clipboard's text goes to the
// desktop's CLIPBOARD selection and back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/win/clipboard.h"
#include "platform/win/focus.h"
#include "platform/win/keyboard.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace win = platform::win;
namespace display = platform::display;

using testsupport::monotonic_ms;
std::string run(const std::string& command) { return testsupport::shell_output(command); }

// Pumps the window system (so the display is read and painted) until
// `done` holds or `limit_ms` passed (generous: the X server and the tools
// are other programs, late on a busy machine).
bool pump_for(const std::function<bool()>& done, long limit_ms = 30000) {
  long end = monotonic_ms() + limit_ms;
  while (!done()) {
    if (monotonic_ms() >= end) return false;
    win::wait_for_input(50);
    win::pump_messages();
  }
  return true;
}

// A shell command run on another thread while this one pumps (the
// command may need our answers, as a selection request does).
std::string run_while_pumping(const std::string& command) {
  std::atomic<bool> done{false};
  std::string out;
  std::thread t([&] {
    out = run(command);
    done = true;
  });
  pump_for([&] { return done.load(); }, 60000);
  t.join();
  return out;
}

struct Event {
  UINT msg;
  WPARAM wp;
  bool lshift, rshift;
};

TEST(X11Display, WindowsKeysTextClicksAndTheClipboard) {
  testsupport::Xvfb server("1024x768x24");
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string xdo = "DISPLAY=" + server.display() + " xdotool ";

  std::vector<Event> events;
  auto proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == win::WM_KEYDOWN || msg == win::WM_CHAR || msg == win::WM_LBUTTONUP)
      events.push_back({msg, wp, (win::get_key_state(win::VK_LSHIFT) & 0x8000) != 0,
                        (win::get_key_state(win::VK_RSHIFT) & 0x8000) != 0});
    return win::def_window_proc(h, msg, wp, lp);
  };
  HWND top = win::create_window({.class_name = "DisplayTest", .text = "表示テスト", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                 .proc = proc, .x = 20, .y = 30, .cx = 320, .cy = 200});
  ASSERT_TRUE(top);
  win::set_focus(top);
  ASSERT_TRUE(pump_for([&] { return display::x_window_of(top) != 0; })) << "no X window";
  std::string xid = std::to_string(display::x_window_of(top));
  std::string geometry = run(xdo + "getwindowgeometry " + xid);
  EXPECT_NE(geometry.find("Position: 20,30"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 320x200"), std::string::npos) << geometry;
  EXPECT_EQ(run(xdo + "getwindowname " + xid), std::string(reinterpret_cast<const char*>(u8"表示テスト")) + "\n");

  // Keys.
  run(xdo + "windowfocus --sync " + xid);
  run(xdo + "key --delay 20 F5 Home End Prior Next shift+F1 Shift_R+F2");
  auto keydowns = [&] {
    std::vector<Event> out;
    for (auto& e : events)
      if (e.msg == win::WM_KEYDOWN && e.wp != win::VK_SHIFT) out.push_back(e);
    return out;
  };
  ASSERT_TRUE(pump_for([&] { return keydowns().size() >= 7; })) << keydowns().size();
  auto k = keydowns();
  const UINT want[] = {win::VK_F5, win::VK_HOME, win::VK_END, win::VK_PRIOR, win::VK_NEXT, win::VK_F1, win::VK_F2};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(k[i].wp, want[i]) << i;
  EXPECT_FALSE(k[0].lshift || k[0].rshift);
  EXPECT_TRUE(k[5].lshift && !k[5].rshift) << "left Shift with F1";
  // (xdotool holds the left Shift too when it presses the right one)
  EXPECT_TRUE(k[6].rshift) << "right Shift with F2";

  // Text: ASCII through the keys, half-width kana and kanji as characters.
  events.clear();
  // Typed while this thread reads the display: xdotool rebinds a spare key
  // code for each character and takes it back right after.
  run_while_pumping(xdo + "type --delay 80 '" + std::string(reinterpret_cast<const char*>(u8"aZ ｱ部")) + "'");
  std::string want_text = "aZ \xB1\x95\x94";
  auto typed = [&] {
    std::string s;
    for (auto& e : events)
      if (e.msg == win::WM_CHAR) s += static_cast<char>(e.wp);
    return s;
  };
  EXPECT_TRUE(pump_for([&] { return typed().size() >= want_text.size(); }));
  EXPECT_EQ(typed(), want_text);

  // A click in the client area.
  events.clear();
  run(xdo + "mousemove --window " + xid + " 100 100 click 1");
  EXPECT_TRUE(pump_for([&] {
    for (auto& e : events)
      if (e.msg == win::WM_LBUTTONUP) return true;
    return false;
  })) << "no click";

  // The clipboard to the desktop ...
  ASSERT_TRUE(win::open_clipboard(top));
  win::empty_clipboard();
  win::set_clipboard_text("\x95\x94\x95\x69" "ABC");  // 部品ABC
  win::close_clipboard();
  // Offered once the pump has seen it: asked until the desktop has it.
  const std::string want_pasted = reinterpret_cast<const char*>(u8"部品ABC");
  std::string pasted;
  for (long until = monotonic_ms() + 30000; pasted != want_pasted && monotonic_ms() < until;)
    pasted = run_while_pumping("DISPLAY=" + server.display() + " xclip -selection clipboard -o 2>&1");
  EXPECT_EQ(pasted, want_pasted);

  // ... and back: another program's text, fetched when our window is focused.
  run("printf '%s' '" + std::string(reinterpret_cast<const char*>(u8"ﾃｽﾄ品番")) + "' | DISPLAY=" + server.display() +
      " xclip -loops 1 -selection clipboard -i >/dev/null 2>&1");  // serves one request, then ends
  HWND other = win::create_window({.class_name = "DisplayTest2", .text = "other", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                   .x = 400, .y = 30, .cx = 200, .cy = 100});
  ASSERT_TRUE(pump_for([&] { return display::x_window_of(other) != 0; }));
  run(xdo + "windowfocus --sync " + std::to_string(display::x_window_of(other)));
  std::string want_clip = "\xC3\xBD\xC4\x95\x69\x94\xD4";  // ﾃｽﾄ品番
  auto clip = [] {
    std::string s;
    if (!win::open_clipboard(0)) return s;
    s = win::get_clipboard_text().value_or("");
    win::close_clipboard();
    return s;
  };
  EXPECT_TRUE(pump_for([&] { return clip() == want_clip; })) << clip();

  // A window that goes away takes its X window with it.
  win::destroy_window(other);
  EXPECT_TRUE(pump_for([&] { return display::x_window_of(other) == 0; })) << display::x_window_of(other);
  win::destroy_window(top);
}

}  // namespace
