// An input method server (uim-xim with anthy) that hangs (SIGSTOP) at
// some point of its work and is then killed (SIGKILL) never holds the
// program: one row per point where it stops (before its first key, while
// a character waits for it, during conversion, between keys, while the
// focus moves between the program's windows, while a window is made,
// while one is closed). In every row the keys are answered again soon
// after the death, and a server started again is taken up and serves the
// next row. Each row runs several times over (the races it guards were
// met once in some fifty runs): YORB_IM_STOP_LOOPS sets how many
// (default 3; 50 for a soak by hand).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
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
using testsupport::monotonic_ms;
using testsupport::pump_for;
using testsupport::XClient;

// A person waits this long for a key after the server died, not more
// (the machine may be busy with other suites: a bound, not a measure).
constexpr long kAnswerMs = 3000;

int loops() {
  const char* v = std::getenv("YORB_IM_STOP_LOOPS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 3;
}

struct StopRow {
  const char* name;
  // Stops the running server at the row's point and kills it; false when
  // the row's own step did not happen.
  std::function<bool(XClient& im)> stop_and_kill;
};

TEST(X11InputMethodStops, AServerStoppedAndKilledAtAnyPointNeverHoldsTheProgram) {
  testsupport::UimDisplay served;
  ASSERT_NO_FATAL_FAILURE(served.start());
  const std::string& d = served.display();
  testsupport::XWindows& screen = served.screen();
  auto& im = served.im();

  std::string typed;
  int clicks = 0;  // left button releases seen
  auto proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == win::WM_CHAR) typed += static_cast<char>(wp);
    if (msg == win::WM_LBUTTONUP) ++clicks;
    return win::def_window_proc(h, msg, wp, lp);
  };
  auto make_window = [&](const char* title, int x) {
    return win::create_window({.class_name = "ImStopTest", .text = title,
                               .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, .proc = proc, .x = x, .y = 10,
                               .cx = 200, .cy = 100});
  };
  HWND top = make_window("im", 10);
  ASSERT_TRUE(top);
  const uint32_t xid = testsupport::focused_window(top, screen);
  ASSERT_NE(xid, 0u) << "the window did not get the keyboard";
  HWND other = make_window("other", 300);
  ASSERT_TRUE(other);
  uint32_t other_xid = 0;
  ASSERT_TRUE(pump_for([&] {
    other_xid = static_cast<uint32_t>(display::x_window_of(other));
    return other_xid && screen.viewable(other_xid);
  }));

  const std::string xdo = "DISPLAY=" + d + " xdotool ";
  auto xdotool = [&](const std::string& args) { testsupport::shell_output(xdo + args); };
  long died_at = 0;
  // Runs `step` on this thread (it may wait inside the input method) while
  // another thread kills the stopped server once `waits` holds.
  auto kill_once = [&](XClient& server, const std::function<bool()>& waits, const std::function<void()>& step,
                       const std::function<void()>& between_pumps = [] {}) {
    std::atomic<bool> killed{false};
    std::thread killer([&] {
      if (testsupport::wait_until(waits, testsupport::kDisplayLimitMs)) {
        server.kill();
        died_at = monotonic_ms();
        killed = true;
      }
    });
    step();
    bool done = pump_for([&] {
      between_pumps();
      return killed.load();
    });
    killer.join();
    return done;
  };
  auto key_waits = [] { return display::input_method_waiting(); };
  auto call_waits = [] { return display::input_method_calling(); };
  auto send_key = [&](const std::string& key) { return [&, key] { xdotool("key " + key); }; };
  // Stopped; the key waits for it; killed then.
  auto key_waits_then_killed = [&](XClient& server, const std::string& key) {
    server.signal(SIGSTOP);
    return kill_once(server, key_waits, send_key(key));
  };
  auto key_arrives = [&](const std::string& key, long limit_ms) {
    typed.clear();
    xdotool("key " + key);
    return pump_for([&] { return typed == key; }, limit_ms);
  };
  // A click queued behind the keys sent so far (clicks do not go to the
  // server): once the window has it, the server has answered all the keys.
  auto keys_answered = [&] {
    clicks = 0;
    xdotool("mousemove --window " + std::to_string(xid) + " 30 30 click 1");
    return pump_for([&] { return clicks > 0; });
  };
  HWND made = 0;

  const StopRow rows[] = {
      {"before its first key", [&](XClient& server) { return key_waits_then_killed(server, "d"); }},
      {"while a character waits", [&](XClient& server) {
         if (!key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         return key_waits_then_killed(server, "d");
       }},
      {"during conversion", [&](XClient& server) {
         typed.clear();
         // The engine on, a word read in kana and converted: the text is
         // the server's until it is committed.
         xdotool("key shift+space");
         xdotool("type kanji");
         if (!keys_answered() || !typed.empty()) return false;
         return key_waits_then_killed(server, "space");
       }},
      {"between keys", [&](XClient& server) {
         if (!key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         server.kill();
         died_at = monotonic_ms();
         return true;
       }},
      {"while the focus moves", [&](XClient& server) {
         if (!key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // The window that loses the focus and the one that gets it tell
         // their contexts: killed once a call waits for the server, or
         // once the program has read the change.
         std::atomic<bool> moved{false};
         auto waits = [&] { return moved.load() || display::input_method_calling(); };
         if (!kill_once(server, waits, [&] { screen.give_focus(other_xid); },
                        [&] { moved = moved || screen.focus() == other_xid; }))
           return false;
         screen.give_focus(xid);
         return pump_for([&] { return screen.focus() == xid; });
       }},
      {"while a window is made", [&](XClient& server) {
         if (!key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // Its context is made at the next pumping, asking the server.
         bool killed = kill_once(server, call_waits, [&] { made = make_window("made", 100); });
         bool shown = pump_for([&] { return display::x_window_of(made) != 0; });
         win::destroy_window(made);
         return killed && shown && pump_for([&] { return display::x_window_of(made) == 0; });
       }},
      {"while a window is closed", [&](XClient& server) {
         made = make_window("closed", 100);
         if (!pump_for([&] { return display::x_window_of(made) != 0; })) return false;
         if (!key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // Its context is destroyed at the next pumping, telling the server.
         bool killed = kill_once(server, call_waits, [&] { win::destroy_window(made); });
         return killed && pump_for([&] { return display::x_window_of(made) == 0; });
       }},
  };

  std::map<std::string, long> slowest;
  const int n = loops();
  for (int loop = 0; loop < n; ++loop) {
    for (const StopRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", loop " + std::to_string(loop + 1));
      ASSERT_TRUE(im) << "uim-xim did not start again";
      ASSERT_TRUE(pump_for([] { return display::input_method_open(); })) << "the new server was not taken up";
      ASSERT_TRUE(row.stop_and_kill(*im)) << "the row's own step: " << typed;
      // The program answers: it was never held.
      ASSERT_TRUE(key_arrives("e", kAnswerMs - (monotonic_ms() - died_at))) << "after the death: " << typed;
      ASSERT_TRUE(key_arrives("b", kAnswerMs)) << "and the next: " << typed;
      slowest[row.name] = std::max(slowest[row.name], monotonic_ms() - died_at);
      EXPECT_TRUE(pump_for([] { return !display::input_method_open(); })) << "the server's end went unnoticed";
      im = served.start_server();
    }
  }
  for (const StopRow& row : rows)
    std::printf("[ stop table ] %-28s %d loops, answering at most %ld ms after the death\n", row.name, n,
                slowest[row.name]);
  ASSERT_TRUE(im);
  EXPECT_TRUE(pump_for([] { return display::input_method_open(); })) << "the last server was not taken up";
  EXPECT_TRUE(key_arrives("c", testsupport::kDisplayLimitMs)) << typed;
  win::destroy_window(other);
  win::destroy_window(top);
}

}  // namespace
