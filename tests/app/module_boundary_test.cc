// The module libraries and the program that loads them share one window
// system: what the caller makes is what the libraries' exports see.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/util/process/clipboard_text.h"
#include "common/util/process/text_measure.h"
#include "common/util/process/window_message.h"
#include "common/util/runtime/message_pump.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_surface.h"
#include "platform/win/clipboard.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
namespace pg = platform::gdi;

namespace {

class ModuleBoundaryTest : public ::testing::Test {
 protected:
  // The window procedure of caller_window points back to this fixture, so its windows must be gone
  // before the fixture is.
  void TearDown() override { pw::reset_window_system(); }

  // A visible top-level window of the caller that records what it is sent.
  HWND caller_window(const char* title = "") {
    HWND w = pw::create_window({.class_name = "Caller",
                                .text = title,
                                .style = pw::WS_VISIBLE,
                                .proc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                  // Only messages from WM_USER up are recorded. Those the system
                                  // sends while the window is created and shown would otherwise
                                  // spoil the exact comparisons in the tests.
                                  if (m >= pw::WM_USER) received.push_back(m);
                                  return pw::def_window_proc(h, m, wp, lp);
                                },
                                .cx = 320,
                                .cy = 200});
    EXPECT_NE(w, 0u);
    return w;
  }

  std::vector<UINT> received;
};

TEST_F(ModuleBoundaryTest, MessageQueueDeliversWhatTheCallerPosted) {
  HWND w = caller_window();
  ASSERT_TRUE(pw::post_message(w, pw::WM_USER + 5, 0, 0));
  // Posting alone records nothing. The message arrives only when the library's MessageQueue takes
  // it from the queue the caller filled and dispatches it.
  MessageQueue(0);
  EXPECT_EQ(received, std::vector<UINT>{pw::WM_USER + 5});
}

TEST_F(ModuleBoundaryTest, TimerWaitsOnTheCallersWindow) {
  HWND w = caller_window();
  testsupport::ScriptedBoxes boxes;
  // Time moves only by these two steps. The wait of 500 ms is still open after the first, at 400,
  // and is over after the second, at 800.
  pw::ScriptedInput input(pw::InputScript().advance(400).advance(400));
  char msg[64] = {};
  Timer(w, "R7714070", msg, 500);
  EXPECT_EQ(pw::get_prop(w, "IOCSTimer"), 2u);
  EXPECT_STREQ(msg, "");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ModuleBoundaryTest, PostingMsgFindsTheCallersTitledWindow) {
  caller_window("グリモ32 互換品番検索");
  // Part of the title is enough to find the window. The result is 0 when one was found and 1 when
  // no title matches, as in the last check.
  EXPECT_EQ(PostingMsg("互換品番", pw::WM_USER + 7, 1, 2), 0);
  MessageQueue(0);
  EXPECT_EQ(received, std::vector<UINT>{pw::WM_USER + 7});
  EXPECT_EQ(PostingMsg("どこにもない", pw::WM_USER + 8, 0, 0), 1);
}

TEST_F(ModuleBoundaryTest, TextWMeasuresOnTheCallersDeviceContext) {
  HWND w = caller_window();
  HDC dc = pg::get_dc(w, 320, 200);
  ASSERT_NE(dc, 0u);
  SIZE blanks{};
  ASSERT_TRUE(pg::get_text_extent_point(dc, "   ", 3, &blanks));
  EXPECT_GT(blanks.cx, 0);
  // The expected width is that of three blanks, one for each letter of "ABC", and not that of the
  // letters themselves.
  EXPECT_EQ(TextW(&dc, "ABC"), blanks.cx);
  pg::release_dc(w, dc);
}

TEST_F(ModuleBoundaryTest, ClipboardTextReachesTheCaller) {
  HWND w = caller_window();
  SetClipboardText(w, "品番 12345-ABC");
  ASSERT_TRUE(pw::open_clipboard(w));
  EXPECT_EQ(pw::get_clipboard_text().value_or(""), "品番 12345-ABC");
  pw::close_clipboard();

  // Now the other direction. The caller has to close the clipboard again before GetClipboardText
  // reads it, and empties it first so that the text of the first half cannot be found.
  ASSERT_TRUE(pw::open_clipboard(w));
  pw::empty_clipboard();
  pw::set_clipboard_text("from the caller");
  pw::close_clipboard();
  char buffer[kClipboardTextSize] = {};
  EXPECT_NE(GetClipboardText(w, buffer), 0);
  EXPECT_STREQ(buffer, "from the caller");
}

}  // namespace
