// Keys typed ahead in one burst (xdotool, 0 ms between keys) are answered
// at the pace they are read, every one in order, also when the window was
// busy all the while the burst was typed (hundreds of keys waiting): none
// is read without its report, so half-width kana, typed on key codes bound
// for one key each, come out as typed; nothing is kept once all is read.
// Read directly, and through an input method server (one program each,
// as a process connects to one display once).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display/x11_display.h"
#include "platform/display/x11_key_record.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/support/display_pump.h"
#include "tests/support/own_display.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
namespace display = platform::display;
using testsupport::pump_for;

// Half-width katakana U+FF71.. are the single bytes 0xB1.. (JIS X 0201).
struct Typed {
  std::string utf8, sjis;
};

// `count` characters: letters, capitals and digits, every eighth a kana.
Typed text_of(size_t count) {
  const std::string plain = "qwertyuiopasdfghjklzxcvbnmQWERTY0123456789";
  Typed t;
  for (size_t i = 0; i < count; ++i) {
    if (i % 8 == 7) {
      unsigned k = static_cast<unsigned>(i / 8 % 10);
      unsigned cp = 0xFF71 + k;
      t.utf8 += static_cast<char>(0xE0 | (cp >> 12));
      t.utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      t.utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      t.sjis += static_cast<char>(0xB1 + k);
    } else {
      t.utf8 += plain[i % plain.size()];
      t.sjis += plain[i % plain.size()];
    }
  }
  return t;
}

struct Row {
  const char* name;
  size_t keys;
  const char* delay;
  bool busy;  // the window answers nothing until the whole burst is typed
};

class X11TypedAhead : public ::testing::Test {
 protected:
  // Types the rows' bursts into a window; each is answered whole, in order.
  void type_rows(const std::string& d, testsupport::XWindows& screen, const std::vector<Row>& rows) {
    std::string typed;
    std::mutex mutex;
    std::condition_variable typing_ended;
    bool ended = false;
    bool busy = false;
    HWND top = win::create_window({.class_name = "TypedAhead", .text = "ahead",
                                   .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                   .proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                     if (msg == win::WM_CHAR) {
                                       typed += static_cast<char>(wp);
                                       std::unique_lock lock(mutex);
                                       if (busy) typing_ended.wait(lock, [&] { return ended; });
                                       busy = false;
                                     }
                                     return win::def_window_proc(h, msg, wp, lp);
                                   },
                                   .x = 10, .y = 10, .cx = 300, .cy = 200});
    ASSERT_TRUE(top);
    ASSERT_NE(testsupport::focused_window(top, screen), 0u) << "the window did not get the keyboard";
    ASSERT_TRUE(pump_for([] { return display::key_record_held().recording; })) << "no record of the keys";
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const Typed text = text_of(row.keys);
      const size_t unreported = display::key_record_held().keys_unreported;
      typed.clear();
      {
        std::lock_guard lock(mutex);
        ended = false;
        busy = row.busy;
      }
      std::atomic<long> ended_at{0};
      const long started_at = testsupport::monotonic_ms();
      std::thread typist([&] {
        testsupport::shell_output("printf '%s' '" + text.utf8 + "' | LC_ALL=C.UTF-8 DISPLAY=" + d +
                                  " xdotool type --delay " + row.delay + " --file -");
        ended_at = testsupport::monotonic_ms();
        std::lock_guard lock(mutex);
        ended = true;
        typing_ended.notify_all();
      });
      const bool whole = pump_for([&] { return typed.size() >= text.sjis.size(); },
                                  testsupport::kDisplayLimitMs + static_cast<long>(row.keys) * 50);
      const long answered_at = testsupport::monotonic_ms();
      typist.join();
      EXPECT_TRUE(whole) << typed.size() << " of " << text.sjis.size() << " characters";
      EXPECT_EQ(typed, text.sjis);
      std::printf("%s: typed in %ld ms, answered %ld ms after typing ended\n", row.name,
                  ended_at.load() - started_at, answered_at - ended_at.load());
      EXPECT_TRUE(pump_for([] { return display::key_record_held().keys_kept == 0; }))
          << display::key_record_held().keys_kept << " reports kept after every key was read";
      EXPECT_EQ(display::key_record_held().keys_unreported, unreported) << "keys read without their report";
    }
    win::destroy_window(top);
  }
};

const std::vector<Row> kBursts = {
    {"300 keys at 0 ms", 300, "0", false},
    {"300 keys at 0 ms, the window busy meanwhile", 300, "0", true},
    {"60 keys at 5 ms, the window busy meanwhile", 60, "5", true},
};

#if YORB_WITH_IM_SERVER
TEST_F(X11TypedAhead, BurstsThroughAnInputMethodServerAreAnsweredWholeInOrder) {
  testsupport::UimDisplay served;
  ASSERT_NO_FATAL_FAILURE(served.start());
  type_rows(served.display(), served.screen(), kBursts);
}
#else
TEST_F(X11TypedAhead, BurstsAreAnsweredWholeInOrder) {
  testsupport::OwnDisplay own("640x480x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  type_rows(own.name(), own.screen(), kBursts);
}

// Ten thousand keys at 12 ms (two minutes of typing): answered no later
// than they take to type. Run by hand (--gtest_also_run_disabled_tests).
TEST_F(X11TypedAhead, DISABLED_TenThousandKeysAt12Ms) {
  testsupport::OwnDisplay own("640x480x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  type_rows(own.name(), own.screen(), {{"10000 keys at 12 ms", 10000, "12", false}});
}
#endif

}  // namespace
