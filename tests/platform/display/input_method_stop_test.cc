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
#include <string>
#include <thread>

#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/platform/display/input_method_scene.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;
using testsupport::XClient;

// A person waits this long for a key after the server died, not more
// (the machine may be busy with other suites: a bound, not a measure).
constexpr long kAnswerMs = 3000;

struct StopRow {
  const char* name;
  // Stops the running server at the row's point and kills it; false when
  // the row's own step did not happen.
  std::function<bool(XClient& im)> stop_and_kill;
};

TEST(X11InputMethodStops, AServerStoppedAndKilledAtAnyPointNeverHoldsTheProgram) {
  testsupport::ImScene scene("ImStopTest");
  ASSERT_NO_FATAL_FAILURE(scene.start());
  testsupport::XWindows& screen = scene.screen();
  std::string& typed = scene.typed;
  const uint32_t xid = scene.xid;
  long died_at = 0;
  // Runs `step` on this thread (it may wait inside the input method) while
  // another thread kills the stopped server once `waits` holds.
  auto kill_once = [&](XClient& server, const std::function<bool()>& waits, const std::function<void()>& step,
                       const std::function<void()>& between_pumps = [] {}) {
    std::atomic<bool> killed{false};
    std::thread killer([&] {
      if (testsupport::wait_until(waits, testsupport::kDisplayLimitMs)) {
        server.kill();
        died_at = testsupport::monotonic_ms();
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
  auto send_key = [&](const std::string& key) { return [&, key] { scene.xdotool("key " + key); }; };
  // Stopped; the key waits for it; killed then.
  auto key_waits_then_killed = [&](XClient& server, const std::string& key) {
    server.signal(SIGSTOP);
    return kill_once(server, key_waits, send_key(key));
  };
  HWND made = 0;

  const StopRow rows[] = {
      {"before its first key", [&](XClient& server) { return key_waits_then_killed(server, "d"); }},
      {"while a character waits", [&](XClient& server) {
         if (!scene.key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         return key_waits_then_killed(server, "d");
       }},
      {"during conversion", [&](XClient& server) {
         typed.clear();
         // The engine on, a word read in kana and converted: the text is
         // the server's until it is committed.
         scene.xdotool("key shift+space");
         scene.xdotool("type kanji");
         if (!scene.keys_answered() || !typed.empty()) return false;
         return key_waits_then_killed(server, "space");
       }},
      {"between keys", [&](XClient& server) {
         if (!scene.key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         server.kill();
         died_at = testsupport::monotonic_ms();
         return true;
       }},
      {"while the focus moves", [&](XClient& server) {
         if (!scene.key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // The window that loses the focus and the one that gets it tell
         // their contexts: killed once a call waits for the server, or
         // once the program has read the change.
         std::atomic<bool> moved{false};
         auto waits = [&] { return moved.load() || display::input_method_calling(); };
         if (!kill_once(server, waits, [&] { screen.give_focus(scene.other_xid); },
                        [&] { moved = moved || screen.focus() == scene.other_xid; }))
           return false;
         screen.give_focus(xid);
         return pump_for([&] { return screen.focus() == xid; });
       }},
      {"while a window is made", [&](XClient& server) {
         if (!scene.key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // Its context is made at the next pumping, asking the server.
         bool killed = kill_once(server, call_waits, [&] { made = scene.make_window("made", 100); });
         bool shown = pump_for([&] { return display::x_window_of(made) != 0; });
         win::destroy_window(made);
         return killed && shown && pump_for([&] { return display::x_window_of(made) == 0; });
       }},
      {"while a window is closed", [&](XClient& server) {
         made = scene.make_window("closed", 100);
         if (!pump_for([&] { return display::x_window_of(made) != 0; })) return false;
         if (!scene.key_arrives("a", testsupport::kDisplayLimitMs)) return false;
         server.signal(SIGSTOP);
         // Its context is destroyed at the next pumping, telling the server.
         bool killed = kill_once(server, call_waits, [&] { win::destroy_window(made); });
         return killed && pump_for([&] { return display::x_window_of(made) == 0; });
       }},
  };

  std::map<std::string, long> slowest;
  const int n = testsupport::loops_wanted("YORB_IM_STOP_LOOPS", 3);
  for (int loop = 0; loop < n; ++loop) {
    for (const StopRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", loop " + std::to_string(loop + 1));
      ASSERT_TRUE(scene.im()) << "uim-xim did not start again";
      ASSERT_TRUE(pump_for([] { return display::input_method_open(); })) << "the new server was not taken up";
      ASSERT_TRUE(row.stop_and_kill(*scene.im())) << "the row's own step: " << typed;
      // The program answers: it was never held.
      ASSERT_TRUE(scene.key_arrives("e", kAnswerMs - (testsupport::monotonic_ms() - died_at)))
          << "after the death: " << typed;
      ASSERT_TRUE(scene.key_arrives("b", kAnswerMs)) << "and the next: " << typed;
      slowest[row.name] = std::max(slowest[row.name], testsupport::monotonic_ms() - died_at);
      EXPECT_TRUE(pump_for([] { return !display::input_method_open(); })) << "the server's end went unnoticed";
      scene.im() = scene.served().start_server();
    }
  }
  for (const StopRow& row : rows)
    std::printf("[ stop table ] %-28s %d loops, answering at most %ld ms after the death\n", row.name, n,
                slowest[row.name]);
  ASSERT_TRUE(scene.im());
  EXPECT_TRUE(pump_for([] { return display::input_method_open(); })) << "the last server was not taken up";
  EXPECT_TRUE(scene.key_arrives("c", testsupport::kDisplayLimitMs)) << typed;
  win::destroy_window(scene.other);
  win::destroy_window(scene.top);
}

}  // namespace
