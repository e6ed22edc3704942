// IdIn dialogs one after another on a real X server, every id typed ahead
// in one burst by xdotool before the first dialog has read a key: each
// dialog gets its own id, in order, whole. Bursts at 0 ms and 12 ms
// between keys, of ASCII and of half-width kana (which xdotool types by
// binding each symbol to a spare key code for one key), with the caller's
// frame as the dialogs' owner and with no window at all; a burst of 300
// keys at 0 ms, also with the caller busy after the first dialog until the
// whole burst is typed; with no window manager and under openbox
// (default, and giving new windows no focus).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/dialogs/field_dialogs.h"
#include "olec_fixture.h"
#include "platform/display/x11_display.h"
#include "tests/support/display_pump.h"
#include "tests/support/own_display.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace olectest {
namespace {

struct Burst {
  const char* name;
  std::vector<std::string> ids_utf8;  // as xdotool types them
  std::vector<std::string> ids;       // as IdIn hands them back (Shift-JIS)
};

TEST_F(OlecTest, FieldDialogsInARowGetEveryKeyTypedAhead) {
  testsupport::OwnDisplay own("1024x768x24");
  ASSERT_TRUE(own.ready()) << "Xvfb did not start";
  const std::string& d = own.name();
  testsupport::XWindows& screen = own.screen();
  // The program starts with its frame shown, as 4070 does.
  win::set_active_window(m_frame);
  ASSERT_TRUE(testsupport::pump_for([&] {
    uint32_t x = static_cast<uint32_t>(platform::display::x_window_of(m_frame));
    return x && screen.focus() == x;
  })) << "the frame has no focus";

  const Burst bursts[] = {
      {"ASCII", {"w1xyz", "w2xyz", "w3xyz", "w4xyz", "w5xyz"}, {"w1xyz", "w2xyz", "w3xyz", "w4xyz", "w5xyz"}},
      {"kana",
       {reinterpret_cast<const char*>(u8"ｱｲ1"), reinterpret_cast<const char*>(u8"ｳｴ2"),
        reinterpret_cast<const char*>(u8"ｵｶ3"), reinterpret_cast<const char*>(u8"ﾊﾟｰ4"),
        reinterpret_cast<const char*>(u8"ｷｸ5")},
       {"\xB1\xB2" "1", "\xB3\xB4" "2", "\xB5\xB6" "3", "\xCA\xDF\xB0" "4", "\xB7\xB8" "5"}},
  };
  // 300 keys: twenty ids of fourteen characters and their Returns.
  Burst long_burst{"300 keys", {}, {}};
  for (int i = 0; i < 20; ++i) {
    char ascii[16];
    std::snprintf(ascii, sizeof ascii, "%02dqwertyQWERTY", i);
    // Every fifth id has half-width kana in the middle (U+FF71.. are
    // 0xB1.. in Shift-JIS).
    std::string utf8 = ascii, sjis = ascii;
    if (i % 5 == 4) {
      utf8 = utf8.substr(0, 6) + reinterpret_cast<const char*>(u8"ｱｲｳ") + utf8.substr(9);
      sjis = sjis.substr(0, 6) + "\xB1\xB2\xB3" + sjis.substr(9);
    }
    long_burst.ids_utf8.push_back(utf8);
    long_burst.ids.push_back(sjis);
  }
  const char* delays[] = {"0", "12"};

  auto run = [&](const Burst& burst, const char* delay, bool owned, bool busy = false) {
    SCOPED_TRACE(testing::Message() << burst.name << ", " << delay << " ms, " << (owned ? "owned" : "no owner")
                                    << (busy ? ", the caller busy" : ""));
    win::show_window(m_frame, owned ? win::SW_SHOW : win::SW_HIDE);
    if (owned) win::set_active_window(m_frame);
    // Each id and its Return (a carriage return: xdotool types it as Return).
    std::string text;
    for (const auto& id : burst.ids_utf8) text += id + "\\r";
    const std::string command =
        "printf '" + text + "' | LC_ALL=C.UTF-8 DISPLAY=" + d + " xdotool type --delay " + delay + " --file -";
    // Typed at once when the first dialog has the focus; should keys be
    // lost, Escape ends the dialogs left (each then answers 0).
    std::atomic<bool> all_read{false}, all_typed{false};
    std::atomic<long> typed_at{0};
    std::thread typist([&] {
      testsupport::XWindows look(d);
      if (testsupport::wait_until([&] {
            uint32_t dlg = look.find("burst");
            return dlg && look.focus() == dlg;
          }, testsupport::kDisplayLimitMs))
        testsupport::shell_output(command);
      typed_at = testsupport::monotonic_ms();
      all_typed = true;
      if (!testsupport::wait_until([&] { return all_read.load(); }, testsupport::kDisplayLimitMs))
        while (!all_read) testsupport::shell_output("DISPLAY=" + d + " xdotool key Escape");
    });
    std::vector<std::string> got;
    std::vector<int> answers;
    for (size_t i = 0; i < burst.ids.size(); ++i) {
      char id[21] = "";
      answers.push_back(IdIn("burst", "ID", id, 0));
      got.push_back(id);
      // Busy, reading nothing, while the rest of the burst is typed.
      if (busy && i == 0) testsupport::wait_until([&] { return all_typed.load(); }, testsupport::kDisplayLimitMs);
    }
    all_read = true;
    const long answered_at = testsupport::monotonic_ms();
    typist.join();
    if (&burst == &long_burst)
      std::printf("%s%s: answered %ld ms after typing ended\n", burst.name, busy ? ", the caller busy" : "",
                  answered_at - typed_at.load());
    EXPECT_EQ(got, burst.ids);
    EXPECT_EQ(answers, std::vector<int>(burst.ids.size(), 1));
  };
  auto table = [&](const char* wm) {
    SCOPED_TRACE(wm);
    for (const Burst& burst : bursts)
      for (const char* delay : delays)
        for (bool owned : {true, false}) run(burst, delay, owned);
    for (bool busy : {false, true}) run(long_burst, "0", true, busy);
  };

  table("no window manager");
  {
    testsupport::WindowManager wm(d);
    ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
    table("openbox");
  }
  {
    testsupport::WindowManager wm(d, testsupport::WindowManager::NewWindows::Unfocused);
    ASSERT_TRUE(wm.ready()) << "openbox did not take the screen";
    table("openbox giving new windows no focus");
  }
}

}  // namespace
}  // namespace olectest
