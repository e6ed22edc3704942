// The X11 front end against a real server: Xvfb started once by this
// test, which then checks that a top-level window becomes an X window of
// its place, size and title, that X key events arrive as the platform's
// keys (function keys, Home/End/PgUp/PgDn, which Shift), that typed text
// (ASCII, half-width kana, kanji) arrives as Shift-JIS characters, that a
// click arrives as a click, and that the clipboard's text goes to the
// desktop's CLIPBOARD selection and back; and that a key that comes while
// the windows are painted is not held back until some other event.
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
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/keyboard.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "platform/win/message_box.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_bell.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace win = platform::win;
namespace display = platform::display;

using testsupport::monotonic_ms;
using testsupport::XWindows;
std::string run(const std::string& command) { return testsupport::shell_output(command); }

constexpr long kLimitMs = testsupport::kDisplayLimitMs;
using testsupport::pump_for;

// A shell command run on another thread while this one pumps (the
// command may need our answers, as a selection request does).
std::string run_while_pumping(const std::string& command) {
  std::atomic<bool> done{false};
  std::string out;
  std::thread t([&] {
    out = run(command);
    done = true;
  });
  pump_for([&] { return done.load(); }, 2 * kLimitMs);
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
  // xdotool reads the text it types in the locale's encoding: UTF-8 here.
  const std::string xdo = "LC_ALL=C.UTF-8 DISPLAY=" + server.display() + " xdotool ";
  XWindows screen(server.display());
  ASSERT_TRUE(screen.connected());
  // The desktop is the work area a window manager reports (here set by
  // hand, as no window manager runs).
  run("DISPLAY=" + server.display() + " xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1000, 700'");
  // Keys go to the window with the input focus: given, then waited for
  // (pumping, as the focus change is read by this thread).
  auto focus = [&](unsigned long xid) {
    screen.give_focus(static_cast<uint32_t>(xid));
    return pump_for([&] { return screen.focus() == xid; });
  };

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
  const std::string title = reinterpret_cast<const char*>(u8"表示テスト");
  ASSERT_TRUE(pump_for([&] { return display::x_window_of(top) != 0 && screen.find(title) == display::x_window_of(top); }))
      << "no X window of the title; " << screen.titles();
  RECT desktop{};
  win::get_window_rect(win::get_desktop_window(), &desktop);
  EXPECT_EQ(desktop.right, 1000);
  EXPECT_EQ(desktop.bottom, 700);
  std::string xid = std::to_string(display::x_window_of(top));
  std::string geometry = run(xdo + "getwindowgeometry " + xid);
  EXPECT_NE(geometry.find("Position: 20,30"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 320x200"), std::string::npos) << geometry;
  EXPECT_EQ(run(xdo + "getwindowname " + xid), title + "\n");

  // Uncovered, the window is drawn again (the server asks: nothing of the
  // window system changed meanwhile).
  auto white_in_cover = [&] {
    cairo_surface_t* shot = screen.picture(static_cast<uint32_t>(display::x_window_of(top)));
    int n = testsupport::count_colour(shot, 30, 40, 130, 120, 0xFFFFFF);
    if (shot) cairo_surface_destroy(shot);
    return n;
  };
  ASSERT_TRUE(pump_for([&] { return white_in_cover() == 0; })) << "not painted";
  screen.cover(40, 60, 150, 100);
  EXPECT_TRUE(pump_for([&] { return white_in_cover() == 0; })) << "not drawn again after an expose";

  // Keys.
  ASSERT_TRUE(focus(display::x_window_of(top))) << "no input focus";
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
  // The beep rings the display's bell.
  testsupport::XBellWatch bell(server.display());
  ASSERT_TRUE(bell.connected());
  win::message_beep(0);
  EXPECT_TRUE(pump_for([&] { return bell.rung() == 1; })) << "no bell";
  EXPECT_TRUE(k[5].lshift && !k[5].rshift) << "left Shift with F1";
  // (xdotool holds the left Shift too when it presses the right one)
  EXPECT_TRUE(k[6].rshift) << "right Shift with F2";

  // Text: ASCII through the keys, half-width kana and kanji as characters
  // (their Unicode key symbols, bound to spare key codes for the test).
  events.clear();
  ASSERT_TRUE(screen.bind_spare_keys({0x100FF71, 0x10090E8}));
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
  ASSERT_TRUE(pump_for([&] { return screen.selection_owner("CLIPBOARD") != 0; })) << "the clipboard was not offered";
  const uint32_t our_selection = screen.selection_owner("CLIPBOARD");
  std::string pasted = run_while_pumping("DISPLAY=" + server.display() + " xclip -selection clipboard -o 2>&1");
  EXPECT_EQ(pasted, reinterpret_cast<const char*>(u8"部品ABC"));

  // ... and back: another program's text, fetched when our window is focused.
  run("printf '%s' '" + std::string(reinterpret_cast<const char*>(u8"ﾃｽﾄ品番")) + "' | DISPLAY=" + server.display() +
      " xclip -loops 1 -selection clipboard -i >/dev/null 2>&1");  // serves one request, then ends
  ASSERT_TRUE(pump_for([&] {
    uint32_t owner = screen.selection_owner("CLIPBOARD");
    return owner != 0 && owner != our_selection;
  })) << "xclip did not take the clipboard";
  HWND other = win::create_window({.class_name = "DisplayTest2", .text = "other", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                   .proc = proc, .x = 400, .y = 30, .cx = 200, .cy = 100});
  ASSERT_TRUE(pump_for([&] { return screen.viewable(static_cast<uint32_t>(display::x_window_of(other))); }));
  ASSERT_TRUE(focus(display::x_window_of(other))) << "no input focus";
  std::string want_clip = "\xC3\xBD\xC4\x95\x69\x94\xD4";  // ﾃｽﾄ品番
  auto clip = [] {
    std::string s;
    if (!win::open_clipboard(0)) return s;
    s = win::get_clipboard_text().value_or("");
    win::close_clipboard();
    return s;
  };
  EXPECT_TRUE(pump_for([&] { return clip() == want_clip; })) << clip();

  // A key that comes while the windows are painted (right after the focus
  // moved, which repaints them) is read before the thread sleeps: the
  // thread waits here without a time limit, as a program's message loop
  // does, and only a key that came through ends the wait.
  // (A window as large as the screen: its picture goes up through shared
  // memory, which waits for the server. The focus and the key come from
  // one xdotool, the key right after the focus moved.)
  HWND wide = win::create_window({.class_name = "DisplayTest3", .text = "wide", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                  .proc = proc, .x = 0, .y = 0, .cx = 1024, .cy = 768});
  ASSERT_TRUE(pump_for([&] { return screen.viewable(static_cast<uint32_t>(display::x_window_of(wide))); }));
  for (int round = 0; round < 20; ++round) {
    HWND to = round % 2 ? top : wide;
    const auto to_xid = static_cast<uint32_t>(display::x_window_of(to));
    events.clear();
    std::atomic<bool> arrived{false}, held_back{false};
    std::thread sender([&] {
      run(xdo + "windowfocus --sync " + std::to_string(to_xid) + " key F5");
      if (!testsupport::wait_until([&] { return arrived.load(); }, kLimitMs)) {
        held_back = true;
        win::post_message(to, win::WM_NULL, 0, 0);  // wakes the waiting thread
      }
    });
    win::MSG m;
    while (!held_back && win::get_message(&m)) {
      win::translate_message(m);
      win::dispatch_message(m);
      if (!keydowns().empty()) arrived = true;
      if (arrived) break;
    }
    sender.join();
    ASSERT_FALSE(held_back) << "a key was held back in round " << round;
    EXPECT_EQ(keydowns().at(0).wp, win::VK_F5);
  }

  // Two windows shown in one pass are stacked as the window system stacks
  // them: the later one (in front) above the earlier one.
  HWND behind = win::create_window({.class_name = "DisplayTest4", .text = "behind", .style = win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE,
                                    .proc = proc, .x = 50, .y = 50, .cx = 300, .cy = 200});
  HWND front = win::create_window({.class_name = "DisplayTest4", .text = "front", .style = win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE,
                                   .proc = proc, .x = 100, .y = 100, .cx = 200, .cy = 100});
  auto stacking = [&] {
    std::string order;  // bottom first
    for (const auto& w : screen.shown())
      if (w.title == "behind" || w.title == "front") order += w.title + " ";
    return order;
  };
  EXPECT_TRUE(pump_for([&] { return stacking() == "behind front "; })) << stacking();
  win::destroy_window(front);
  win::destroy_window(behind);

  // Its X window destroyed by another client (the requests made on it
  // meanwhile fail): the program goes on and shows the window again.
  const auto lost_xid = static_cast<uint32_t>(display::x_window_of(top));
  screen.destroy(lost_xid);
  win::invalidate(top);
  EXPECT_TRUE(pump_for([&] {
    const auto now = static_cast<uint32_t>(display::x_window_of(top));
    return now != 0 && now != lost_xid && screen.viewable(now);
  })) << "the window was not shown again";

  // A dropped combo box list (drawn over the dialog, no window of its
  // own) takes the clicks on it: a row chooses its item; a click beside
  // it closes it. The button under the list gets nothing.
  {
    using win::DialogItem;
    win::DialogTemplate t;
    t.caption = "list";
    t.style |= win::WS_VISIBLE;
    t.cx = 160;
    t.cy = 120;
    t.items = {
        DialogItem{.class_name = win::kComboBoxClass, .id = 6, .x = 4, .y = 4, .cx = 80, .cy = 90,
                   .style = win::WS_TABSTOP | win::CBS_DROPDOWNLIST},
        DialogItem{.class_name = win::kButtonClass, .id = 8, .x = 4, .y = 24, .cx = 80, .cy = 50, .text = "Under",
                   .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
        DialogItem{.class_name = win::kButtonClass, .id = 9, .x = 100, .y = 24, .cx = 50, .cy = 14, .text = "Beside",
                   .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
    };
    std::vector<int> commands;
    HWND dlg = win::create_dialog(t, 0, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
      if (msg == win::WM_COMMAND && (LOWORD(wp) == 8 || LOWORD(wp) == 9)) commands.push_back(LOWORD(wp));
      return std::nullopt;
    });
    ASSERT_NE(dlg, 0u);
    HWND combo = win::get_dlg_item(dlg, 6);
    for (const char* item : {"one", "two", "three", "four", "five"})
      win::send_message(combo, win::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    win::send_message(combo, win::CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(pump_for([&] { return screen.viewable(static_cast<uint32_t>(display::x_window_of(dlg))); }));
    RECT d{}, box{}, beside{};
    win::get_window_rect(dlg, &d);
    win::get_window_rect(combo, &box);
    win::get_window_rect(win::get_dlg_item(dlg, 9), &beside);
    const int row = static_cast<int>(win::send_message(combo, win::CB_GETITEMHEIGHT, 0, 0));
    auto click_at = [&](LONG sx, LONG sy) {
      run(xdo + "mousemove --window " + std::to_string(display::x_window_of(dlg)) + " " + std::to_string(sx - d.left) +
          " " + std::to_string(sy - d.top) + " click 1");
    };
    auto dropped = [&] { return win::send_message(combo, win::CB_GETDROPPEDSTATE, 0, 0) != 0; };
    win::send_message(combo, win::CB_SHOWDROPDOWN, 1, 0);
    // The fourth row: under the box, rows of the item height.
    click_at((box.left + box.right) / 2, box.bottom + 1 + 3 * row + row / 2);
    EXPECT_TRUE(pump_for([&] { return !dropped(); })) << "the list stayed dropped";
    EXPECT_EQ(win::send_message(combo, win::CB_GETCURSEL, 0, 0), 3) << "the row clicked was not chosen";
    win::send_message(combo, win::CB_SHOWDROPDOWN, 1, 0);
    click_at((beside.left + beside.right) / 2, (beside.top + beside.bottom) / 2);
    EXPECT_TRUE(pump_for([&] { return !dropped(); })) << "a click beside the list left it dropped";
    EXPECT_EQ(win::send_message(combo, win::CB_GETCURSEL, 0, 0), 3);
    // Once closed, the window under it takes clicks again.
    click_at((beside.left + beside.right) / 2, (beside.top + beside.bottom) / 2);
    EXPECT_TRUE(pump_for([&] { return !commands.empty(); })) << "no click after the list closed";
    EXPECT_EQ(commands, std::vector<int>{9}) << "a click meant for the list reached a button";
    win::destroy_window(dlg);
  }

  // A window that goes away takes its X window with it.
  const auto other_xid = static_cast<uint32_t>(display::x_window_of(other));
  win::destroy_window(other);
  EXPECT_TRUE(pump_for([&] { return display::x_window_of(other) == 0 && !screen.viewable(other_xid); }))
      << "the X window stayed";
  win::destroy_window(wide);
  win::destroy_window(top);
}

}  // namespace
