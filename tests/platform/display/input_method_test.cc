// The X input method's server is another program that may end at any
// time. With a real server (uim-xim) started and ended by this test: keys
// go through it while it runs; killed between keys, the next key still
// arrives and the program goes on; started again, it is taken up again;
// killed while a key waits for its answer (it hung first), that key and
// the next still arrive.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/display_pump.h"
#include "tests/support/saved_env.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;
using testsupport::XClient;

TEST(X11InputMethod, KeysGoOnWhenTheServerEndsAndItIsTakenUpAgain) {
  testsupport::Xvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& d = server.display();
  testsupport::XWindows screen(d);
  ASSERT_TRUE(screen.connected());
  auto start_server = [&] {
    auto im = std::make_unique<XClient>(d, std::vector<std::string>{"uim-xim"},
                                        std::vector<std::string>{"LC_ALL=ja_JP.UTF-8"});
    bool up = im->started() && testsupport::wait_until([&] { return screen.selection_owner("@server=uim") != 0; },
                                                       testsupport::kDisplayLimitMs);
    return up ? std::move(im) : nullptr;
  };
  auto im = start_server();
  ASSERT_TRUE(im) << "uim-xim did not start";

  testsupport::SavedEnv env;
  env.set("DISPLAY", d);
  env.set("XMODIFIERS", "@im=uim");
  env.set("LC_ALL", "ja_JP.UTF-8");
  std::string typed;
  HWND top = win::create_window({.class_name = "ImTest", .text = "im", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                 .proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
                                   return win::def_window_proc(h, msg, wp, lp);
                                 },
                                 .x = 10, .y = 10, .cx = 200, .cy = 100});
  ASSERT_TRUE(top);
  win::set_focus(top);
  ASSERT_TRUE(pump_for([&] { return screen.viewable(static_cast<uint32_t>(display::x_window_of(top))); }));
  const auto xid = static_cast<uint32_t>(display::x_window_of(top));
  screen.give_focus(xid);
  ASSERT_TRUE(pump_for([&] { return screen.focus() == xid; }));
  ASSERT_TRUE(display::input_method_open()) << "the input method was not opened";
  const std::string xdo = "DISPLAY=" + d + " xdotool key ";
  auto key_arrives = [&](const std::string& key) {
    typed.clear();
    testsupport::shell_output(xdo + key);
    return pump_for([&] { return typed == key; });
  };
  EXPECT_TRUE(key_arrives("a")) << typed;

  // Killed between keys: the program notices, goes on, reads keys itself.
  im->kill();
  EXPECT_TRUE(pump_for([] { return !display::input_method_open(); })) << "the server's end went unnoticed";
  EXPECT_TRUE(key_arrives("b")) << typed;

  // A new server is taken up.
  im = start_server();
  ASSERT_TRUE(im) << "uim-xim did not start again";
  EXPECT_TRUE(pump_for([] { return display::input_method_open(); })) << "the new server was not taken up";
  EXPECT_TRUE(key_arrives("c")) << typed;

  // The server hangs while a key waits for its answer, and is killed then.
  im->signal(SIGSTOP);
  typed.clear();
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    testsupport::shell_output(xdo + "d");
    if (testsupport::wait_until([] { return display::input_method_waiting(); }, testsupport::kDisplayLimitMs)) im->kill();
    killed = true;
  });
  bool arrived = pump_for([&] { return typed == "d"; });
  killer.join();
  EXPECT_TRUE(killed);
  EXPECT_TRUE(arrived) << "the key that waited for the server was lost: " << typed;
  EXPECT_TRUE(pump_for([] { return !display::input_method_open(); }));
  EXPECT_TRUE(key_arrives("e")) << typed;
  win::destroy_window(top);
}

}  // namespace
