// An input method server (uim-xim with anthy) that hangs (SIGSTOP) at
// some point of its work and is never killed holds the program no longer
// than the input method's answer limit: one row per point where it stops
// (before its first key, while a character waits for it, during
// conversion, while the focus moves, while a window is made, while one is
// closed, while the program takes it up). In every row the keys typed
// after the stop are answered, as plain keys and in order, within the
// limit and a margin; the program asks the stopped server nothing more;
// and once that server runs again (SIGCONT), or is ended at last and a new
// one starts, kana are typed through it again, with no key typed twice. Each row runs
// YORB_IM_HANG_LOOPS times (default 2), the server continued in one loop
// and replaced in the next.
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

#include "platform/codepage/utf8.h"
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

// The answer limit the program is given here: short, so that the table
// runs quickly, yet well above a conversion on a busy machine.
constexpr long kLimitMs = 1500;
// What a busy machine may add to it before the keys are answered (a
// bound, not a measure).
constexpr long kMarginMs = 4000;

int loops() {
  const char* v = std::getenv("YORB_IM_HANG_LOOPS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 2;
}

// Sees, on a thread of its own, whether the program's thread is inside a
// call into the input method at any moment while it runs.
class CallSpy {
 public:
  CallSpy() : m_thread([this] {
    while (!m_stop) {
      if (display::input_method_calling()) m_seen = true;
      std::this_thread::yield();
    }
  }) {}
  ~CallSpy() { stop(); }
  bool stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    return m_seen;
  }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_seen{false};
  std::thread m_thread;
};

struct HangRow {
  const char* name;
  // Readies the row while the server runs; false when that did not happen.
  std::function<bool()> prepare;
  // Right after the stop: the row's own step and keys, typed without
  // pumping (the program meets the stopped server when it next reads);
  // the text those keys give.
  std::function<std::string(XClient& server)> step;
  // The readying stops the server itself (a new one, before it is opened).
  bool stops_server = false;
};

TEST(X11InputMethodHangs, AServerStoppedForGoodHoldsTheProgramOnlyForTheAnswerLimit) {
  testsupport::SavedEnv limit_env;
  limit_env.set("YORB_IM_ANSWER_LIMIT_MS", std::to_string(kLimitMs));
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
    return win::create_window({.class_name = "ImHangTest", .text = title,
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
  auto key_arrives = [&](const std::string& key) {
    typed.clear();
    xdotool("key " + key);
    return pump_for([&] { return typed == key; });
  };
  // A click queued behind the keys sent so far (clicks do not go to the
  // server): once the window has it, the server has answered all the keys.
  auto keys_answered = [&] {
    clicks = 0;
    xdotool("mousemove --window " + std::to_string(xid) + " 30 30 click 1");
    return pump_for([&] { return clicks > 0; });
  };
  auto focus_on = [&](uint32_t window) {
    screen.give_focus(window);
    return pump_for([&] { return screen.focus() == window; });
  };
  HWND made = 0;
  // A new uim-xim refuses to start while the last one's selection is held.
  auto selection_free = [&] {
    return testsupport::wait_until([&] { return screen.selection_owner("@server=uim") == 0; },
                                   testsupport::kDisplayLimitMs);
  };

  const HangRow rows[] = {
      {"before its first key", [] { return true; },
       [&](XClient&) {
         xdotool("key d");
         return std::string("d");
       }},
      {"while a character waits", [&] { return key_arrives("a"); },
       [&](XClient&) {
         xdotool("key d");
         return std::string("d");
       }},
      {"during conversion",
       [&] {
         typed.clear();
         // The engine on, a word read in kana and converted: the text is
         // the server's until it is committed.
         xdotool("key shift+space");
         xdotool("type kanji");
         return keys_answered() && typed.empty();
       },
       [&](XClient&) {
         // The next candidate asked for, then a key: the first goes to
         // the stopped server, the second reads plainly once it is dropped.
         xdotool("key space d");
         return std::string(" d");
       }},
      {"while the focus moves", [&] { return key_arrives("a"); },
       [&](XClient&) {
         // The window that loses the focus and the one that gets it tell
         // their contexts; the key goes to the one that has it.
         screen.give_focus(other_xid);
         xdotool("key d");
         return std::string("d");
       }},
      {"while a window is made", [&] { return key_arrives("a"); },
       [&](XClient&) {
         // Its context is made at the next pumping, asking the server.
         made = make_window("made", 100);
         xdotool("key d");
         return std::string("d");
       }},
      {"while a window is closed",
       [&] {
         made = make_window("closed", 100);
         if (!pump_for([&] { return display::x_window_of(made) != 0; })) return false;
         return key_arrives("a");
       },
       [&](XClient&) {
         // Its context is destroyed at the next pumping, telling the server.
         win::destroy_window(made);
         made = 0;
         xdotool("key d");
         return std::string("d");
       }},
      {"while it is taken up",
       [&] {
         // The serving server ends; a new one is stopped as soon as it
         // serves, before the program (which learns of it when it next
         // reads) opens it.
         im->kill();
         if (!pump_for([] { return !display::input_method_open(); }) || !selection_free()) return false;
         im = served.start_server();
         if (!im) return false;
         im->signal(SIGSTOP);
         // Listed among the servers too: the opening looks there first.
         return testsupport::wait_until(
             [&] {
               return testsupport::shell_output("DISPLAY=" + d + " xprop -root XIM_SERVERS").find("@server=uim") !=
                      std::string::npos;
             },
             testsupport::kDisplayLimitMs);
       },
       [&](XClient&) {
         xdotool("key d");
         return std::string("d");
       },
       true},
  };

  std::map<std::string, long> slowest;
  std::map<std::string, std::string> each;
  const int n = loops();
  for (int loop = 0; loop < n; ++loop) {
    for (const HangRow& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", loop " + std::to_string(loop + 1));
      ASSERT_TRUE(im);
      ASSERT_TRUE(pump_for([] { return display::input_method_open(); })) << "the server was not taken up";
      ASSERT_TRUE(focus_on(xid));
      ASSERT_TRUE(row.prepare()) << "the row's own readying: " << platform::codepage::to_utf8(typed);
      if (!row.stops_server) im->signal(SIGSTOP);
      const long stopped_at = monotonic_ms();
      typed.clear();
      std::string expected = row.step(*im);
      // More keys, typed while the program waits for the stopped server.
      // A program still held past the bound is freed by the server's death,
      // so that the row fails instead of waiting for good.
      std::atomic<bool> held{false}, answered{false}, rescued{false};
      std::thread typist([&] {
        held = testsupport::wait_until([] { return display::input_method_calling(); }, testsupport::kDisplayLimitMs);
        xdotool("key e b");
        if (!testsupport::wait_until([&] { return answered.load(); }, kLimitMs + kMarginMs - (monotonic_ms() - stopped_at))) {
          rescued = true;
          im->kill();
          // Held even by a dead server: nothing frees the program now.
          if (!testsupport::wait_until([&] { return answered.load(); }, testsupport::kDisplayLimitMs)) {
            std::fprintf(stderr, "%s: the program is held for good by a dead input method server\n", row.name);
            // The display's loss ends the program (its thread is in Xlib).
            served.abandon();
            testsupport::wait_until([] { return false; }, testsupport::kDisplayLimitMs);
            std::_Exit(1);
          }
        }
      });
      expected += "eb";
      answered = pump_for([&] { return typed.size() >= expected.size(); }, kLimitMs + kMarginMs);
      const long took = monotonic_ms() - stopped_at;
      typist.join();
      ASSERT_TRUE(held) << "the program never waited for the stopped server";
      ASSERT_FALSE(rescued) << "the program was held until the server died, " << took << " ms: " << typed;
      ASSERT_TRUE(answered) << "keys answered after " << took << " ms: " << typed;
      ASSERT_EQ(typed, expected) << "in order, each once";
      slowest[row.name] = std::max(slowest[row.name], took);
      each[row.name] += " " + std::to_string(took);
      EXPECT_FALSE(display::input_method_open()) << "the stopped server is still taken as serving";

      // The stopped server is asked nothing more: keys go on plainly.
      {
        CallSpy spy;
        ASSERT_TRUE(focus_on(xid));
        ASSERT_TRUE(key_arrives("c")) << typed;
        ASSERT_TRUE(key_arrives("f")) << typed;
        EXPECT_FALSE(spy.stop()) << "the program called into the stopped server again";
      }
      if (made) {
        win::destroy_window(made);
        ASSERT_TRUE(pump_for([&] { return display::x_window_of(made) == 0; }));
        made = 0;
      }

      // It runs again (every other loop), or it is ended at last and a new
      // server starts (uim-xim does not start while another holds its
      // selection).
      typed.clear();
      const int before = display::input_method_servers_taken_up();
      if (loop % 2 == 0) {
        im->signal(SIGCONT);
      } else {
        im->kill();
        ASSERT_TRUE(selection_free()) << "the ended server still holds its selection";
        im = served.start_server();
        ASSERT_TRUE(im) << "uim-xim did not start";
      }
      ASSERT_TRUE(pump_for([&] { return display::input_method_servers_taken_up() > before; }))
          << "the server was not taken up again";
      ASSERT_TRUE(pump_for([] { return display::input_method_open(); })) << "the new server was not kept";
      ASSERT_TRUE(focus_on(xid));
      xdotool("key shift+space");
      xdotool("type kana");
      xdotool("key Return shift+space");
      xdotool("type !");
      ASSERT_TRUE(pump_for([&] { return !typed.empty() && typed.back() == '!'; })) << "the closing key never came";
      // Nothing the server answered late (keys it was given while stopped)
      // typed again.
      EXPECT_EQ(typed, "かな!") << platform::codepage::to_utf8(typed);
    }
  }
  for (const HangRow& row : rows)
    std::printf("[ hang table ] %-26s %d loops, keys answered at most %ld ms after the stop (limit %ld):%s\n",
                row.name, n, slowest[row.name], kLimitMs, each[row.name].c_str());
  win::destroy_window(other);
  win::destroy_window(top);
}

}  // namespace
