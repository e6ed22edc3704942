// The X input method's server is another program that may end at any
// time. With a real server (uim-xim with the anthy conversion engine)
// started and ended by this test, one row per way of ending it: between
// keys, between the two keys of a chord, hung while a key (Alt+I, a
// character) waits for it and killed then, killed while text is in
// conversion. In every row the keys go on, read directly, within a second of
// the server's death, and a server started again is taken up and serves
// the keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/support/display_pump.h"
#include "tests/support/saved_env.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;
using testsupport::XClient;

// A person waits this long for a key after the server died, not more.
constexpr long kAnswerMs = 1000;

struct KillRow {
  const char* name;
  // Ends the running server its way; true when the row's own keys arrived.
  std::function<bool(XClient& im)> end_server;
};

TEST(X11InputMethod, EveryWayTheServerEndsLeavesTheKeysAnswering) {
  testsupport::UimDisplay served;
  ASSERT_NO_FATAL_FAILURE(served.start());
  const std::string& d = served.display();
  testsupport::XWindows& screen = served.screen();
  auto& im = served.im();

  std::string typed;     // characters
  std::string sys_keys;  // keys pressed with Alt
  int clicks = 0;        // left button releases seen
  HWND top = win::create_window({.class_name = "ImTest", .text = "im", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                 .proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
                                   if (msg == win::WM_LBUTTONUP) ++clicks;
                                   if (msg == win::WM_SYSKEYDOWN && wp >= 'A' && wp <= 'Z') sys_keys += static_cast<char>(wp);
                                   return win::def_window_proc(h, msg, wp, lp);
                                 },
                                 .x = 10, .y = 10, .cx = 200, .cy = 100});
  ASSERT_TRUE(top);
  const uint32_t xid = testsupport::focused_window(top, screen);
  ASSERT_NE(xid, 0u) << "the window did not get the keyboard";
  ASSERT_TRUE(display::input_method_open()) << "the input method was not opened";
  const std::string xdo = "DISPLAY=" + d + " xdotool ";
  auto xdotool = [&](const std::string& args) { testsupport::shell_output(xdo + args); };
  long died_at = 0;
  auto kill_now = [&](XClient& server) {
    server.kill();
    died_at = testsupport::monotonic_ms();
  };
  auto key_arrives = [&](const std::string& key, long limit_ms) {
    typed.clear();
    xdotool("key " + key);
    return pump_for([&] { return typed == key; }, limit_ms);
  };
  // A key typed after the death arrives within the second.
  auto key_answers = [&](const std::string& key) {
    return key_arrives(key, kAnswerMs - (testsupport::monotonic_ms() - died_at));
  };
  // Sends the keys from another thread; kills the server once one waits for it.
  auto kill_while_waiting = [&](XClient& server, const std::string& args) {
    std::atomic<bool> killed{false};
    std::thread sender([&] {
      xdotool(args);
      if (testsupport::wait_until([] { return display::input_method_waiting(); }, testsupport::kDisplayLimitMs)) {
        kill_now(server);
        killed = true;
      }
    });
    // The wait for the server's answer happens on this thread: pump.
    bool waited = pump_for([&] { return killed.load(); });
    sender.join();
    return waited;
  };
  // A click queued behind the keys sent so far (clicks do not go to the
  // server): once the window has it, the server has answered all the keys.
  auto keys_answered = [&] {
    clicks = 0;
    xdotool("mousemove --window " + std::to_string(xid) + " 30 30 click 1");
    return pump_for([&] { return clicks > 0; });
  };

  const KillRow rows[] = {
      {"between keys", [&](XClient& server) {
         kill_now(server);
         return true;
       }},
      {"between the keys of a chord", [&](XClient& server) {
         sys_keys.clear();
         xdotool("keydown alt");
         kill_now(server);
         xdotool("key i keyup alt");
         return pump_for([&] { return sys_keys == "I"; }, kAnswerMs);
       }},
      {"hung while Alt+I waits, then killed", [&](XClient& server) {
         sys_keys.clear();
         server.signal(SIGSTOP);
         if (!kill_while_waiting(server, "key alt+i")) return false;
         return pump_for([&] { return sys_keys == "I"; }, kAnswerMs);
       }},
      {"hung while a character waits, then killed", [&](XClient& server) {
         typed.clear();
         server.signal(SIGSTOP);
         if (!kill_while_waiting(server, "key d")) return false;
         return pump_for([&] { return typed == "d"; }, kAnswerMs);
       }},
      {"during conversion", [&](XClient& server) {
         typed.clear();
         // The engine on, a word read in kana and converted: the text is
         // the server's until it is committed.
         xdotool("key shift+space");
         xdotool("type kanji");
         xdotool("key space");
         if (!keys_answered() || !typed.empty()) return false;
         kill_now(server);
         return true;
       }},
  };
  for (const KillRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(im);
    ASSERT_TRUE(pump_for([] { return display::input_method_open(); })) << "the server was not taken up";
    EXPECT_TRUE(key_arrives("a", testsupport::kDisplayLimitMs)) << "through the server: " << typed;
    EXPECT_TRUE(row.end_server(*im)) << "the row's own keys: " << typed << " / " << sys_keys;
    EXPECT_TRUE(key_answers("e")) << "after the death: " << typed;
    EXPECT_TRUE(key_answers("b")) << "and the next: " << typed;
    std::printf("[ kill table ] %-44s answering %ld ms after the death\n", row.name,
                testsupport::monotonic_ms() - died_at);
    EXPECT_FALSE(display::input_method_open()) << "the server's end went unnoticed";
    im = served.start_server();
  }
  ASSERT_TRUE(im) << "uim-xim did not start again";
  EXPECT_TRUE(pump_for([] { return display::input_method_open(); })) << "the new server was not taken up";
  EXPECT_TRUE(key_arrives("c", testsupport::kDisplayLimitMs)) << typed;
  win::destroy_window(top);
}

}  // namespace
