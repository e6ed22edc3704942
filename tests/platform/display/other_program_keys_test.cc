// Another program the person types in: its keys are neither read nor
// kept by this program, not when key codes were rebound for good (as
// xmodmap does) or for one key (xdotool), not while it holds a keyboard
// grab (as a screen locker does); and a window this program shows
// meanwhile (owned or not) takes none of them: with no window manager
// and under openbox (default, and giving new windows no focus).
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "platform/display/x11_display.h"
#include "platform/display/x11_key_record.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/display_pump.h"
#include "tests/support/other_client.h"
#include "tests/support/own_display.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;

// Whether `lower` is stacked under `upper` (their top-level windows, the
// window manager's frames where it runs, in the root's order).
bool stacked_under(const std::string& display, uint32_t lower, uint32_t upper) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  Window root = DefaultRootWindow(dpy);
  auto top_of = [&](Window w) {
    for (;;) {
      Window r = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) return Window(0);
      if (children) XFree(children);
      if (parent == root) return w;
      w = parent;
    }
  };
  Window a = top_of(lower), b = top_of(upper);
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  bool under = false;
  if (a && b && XQueryTree(dpy, root, &r, &parent, &children, &n)) {
    // Bottom first.
    auto at_a = std::find(children, children + n, a), at_b = std::find(children, children + n, b);
    under = at_a < at_b && at_b != children + n;
  }
  if (children) XFree(children);
  XCloseDisplay(dpy);
  return under;
}

// A window's caption band (below the top border): how many pixels are
// drawn (not the white of a window not painted yet), and how many of them
// in a dark blue, the colour of an active caption rather than a grey one.
struct CaptionBand {
  int drawn = 0, active = 0;
};
CaptionBand caption_band(testsupport::XWindows& screen, uint32_t window) {
  CaptionBand band;
  cairo_surface_t* shot = screen.picture(window);
  if (!shot) return band;
  const int stride = cairo_image_surface_get_stride(shot);
  const unsigned char* px = cairo_image_surface_get_data(shot);
  for (int y = 3; y < 20 && y < cairo_image_surface_get_height(shot); ++y)
    for (int x = 3; x < cairo_image_surface_get_width(shot) - 3; ++x) {
      uint32_t p = *reinterpret_cast<const uint32_t*>(px + y * stride + x * 4) & 0xFFFFFF;
      int red = (p >> 16) & 0xFF, blue = p & 0xFF;
      if (p != 0xFFFFFF) ++band.drawn;
      if (blue > red + 40) ++band.active;
    }
  cairo_surface_destroy(shot);
  return band;
}

TEST(X11OtherPrograms, KeysTypedIntoAnotherProgramAreNeitherReadNorKeptNorTaken) {
  testsupport::OwnDisplay own("800x600x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  const std::string& d = own.name();
  testsupport::XWindows& screen = own.screen();
  const std::string xdo = "LC_ALL=C.UTF-8 DISPLAY=" + d + " xdotool ";

  std::string ours;  // every key and character this program's windows got
  auto proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == win::WM_CHAR) ours += static_cast<char>(wp);
    if (msg == win::WM_KEYDOWN) ours += "<key>";
    return win::def_window_proc(h, msg, wp, lp);
  };
  auto xid_of = [](HWND h) { return static_cast<uint32_t>(display::x_window_of(h)); };
  // The program, started by the person, has the focus at first.
  HWND frame = win::create_window({.class_name = "OursFrame", .text = "ours", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                   .proc = proc, .x = 0, .y = 0, .cx = 400, .cy = 300});
  ASSERT_TRUE(frame);
  win::set_focus(frame);
  ASSERT_TRUE(pump_for([&] { return xid_of(frame) && screen.focus() == xid_of(frame); })) << "no focus at start";

  testsupport::OtherClient other(d);
  ASSERT_TRUE(other.connected());
  ASSERT_TRUE(pump_for([&] { return other.shown(); }));

  // Typing into the other program in a thread of its own while this one
  // goes on.
  auto type_into_other = [&](const std::string& args, const std::string& input, const std::function<void()>& meanwhile) {
    std::atomic<bool> done{false};
    std::thread typing([&] {
      testsupport::shell_output("printf '" + input + "' | " + xdo + args);
      done = true;
    });
    meanwhile();
    pump_for([&] { return done.load(); });
    typing.join();
  };
  auto held_nothing = [&] {
    display::KeyRecordHeld held = display::key_record_held();
    EXPECT_EQ(held.keys_reported, 0u);
    EXPECT_EQ(held.keys_kept, 0u);
  };

  auto round = [&](const char* wm) {
    SCOPED_TRACE(wm);
    // A window of ours appears while the person types a password into the
    // other program: owned by the frame, and of no owner.
    for (bool owned : {true, false}) {
      SCOPED_TRACE(owned ? "owned window" : "window of no owner");
      other.take_focus();
      ASSERT_TRUE(pump_for([&] { return screen.focus() == other.window(); })) << "the other program has no focus";
      ours.clear();
      other.forget_typed();
      HWND box = 0;
      type_into_other("type --delay 12 --file -", "hunter2pass\\r", [&] {
        ASSERT_TRUE(pump_for([&] { return other.typed().size() >= 3; })) << other.typed();
        box = win::create_window({.class_name = "OursBox", .text = "box", .style = win::WS_POPUPWINDOW | win::WS_CAPTION | win::WS_VISIBLE,
                                  .owner = owned ? frame : 0, .proc = proc, .x = 100, .y = 100, .cx = 200, .cy = 120});
        win::set_active_window(box);
        win::set_focus(box);
      });
      EXPECT_TRUE(pump_for([&] { return other.typed() == "hunter2pass\r"; }, 5000)) << other.typed();
      EXPECT_TRUE(pump_for([&] { return xid_of(box) && screen.viewable(xid_of(box)); }));
      EXPECT_EQ(screen.focus(), other.window());
      EXPECT_EQ(ours, "");
      // Without the keyboard the box is not drawn as the active window,
      // nor left over the program being typed in (a window manager may
      // put it on top at first).
      EXPECT_TRUE(pump_for([&] { return stacked_under(d, xid_of(box), other.window()); }))
          << "the box was raised over the other program";
      CaptionBand band;
      EXPECT_TRUE(pump_for([&] { return (band = caption_band(screen, xid_of(box))).drawn > 1000; })) << "not painted";
      EXPECT_EQ(band.active, 0) << "the box's caption is drawn active";
      const uint32_t box_xid = xid_of(box);
      win::destroy_window(box);
      pump_for([&] { return !screen.viewable(box_xid); });
      EXPECT_EQ(screen.focus(), other.window());
    }

    other.take_focus();
    ASSERT_TRUE(pump_for([&] { return screen.focus() == other.window(); })) << "the other program has no focus";
    // Five key codes rewritten for good, as xmodmap does, then a word typed
    // into the other program, with and without its keyboard grab.
    for (char c : std::string("secrt")) other.rebind(other.keycode_of(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
    for (bool grab : {false, true}) {
      SCOPED_TRACE(grab ? "keyboard grabbed" : "no grab");
      other.forget_typed();
      if (grab) {
        ASSERT_TRUE(other.grab_keyboard());
      }
      type_into_other("type --delay 0 --file -", "secret", [] {});
      EXPECT_TRUE(pump_for([&] { return other.typed() == "secret"; }, 5000)) << other.typed();
      if (grab) other.ungrab_keyboard();
      held_nothing();
    }

    // Symbols the keyboard lacks, each bound to a spare code for one key.
    const int before = other.keys();
    type_into_other("type --delay 0 --file -", reinterpret_cast<const char*>(u8"äö€ｱｲ"), [] {});
    EXPECT_TRUE(pump_for([&] { return other.keys() >= before + 10; }, 5000));
    held_nothing();
    EXPECT_EQ(ours, "");
  };

  round("no window manager");
  {
    testsupport::WindowManager wm(d);
    ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
    round("openbox");
  }
  {
    testsupport::WindowManager wm(d, testsupport::WindowManager::NewWindows::Unfocused);
    ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
    round("openbox giving new windows no focus");
  }
  win::destroy_window(frame);
}

}  // namespace
