/*
 * Checks the driver that feeds scripted input to loops which would otherwise wait for a user. A
 * ScriptedInput takes effect when constructed, and each wait then draws the next step of its
 * script. A script that runs out, or a step that cannot apply, ends the process with a message;
 * those cases run as death tests, in a child process, so the failure stays out of the other tests.
 * The remaining tests follow scripts that succeed, through plain waits and through a dialog.
 */
#include "platform/win/test_driver.h"

#include <gtest/gtest.h>

#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/message_queue.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

class TestDriverTest : public wintest::WinTest {};

pw::DialogTemplate small_dialog() {
  pw::DialogTemplate t;
  t.caption = "選択";
  t.cx = 80;
  t.cy = 40;
  return t;
}

// A loop that waits with nothing left to feed ends the test run at once,
// naming the loop, rather than hanging.
TEST_F(TestDriverTest, ExhaustedScriptFailsTheWaitingLoop) {
  // The one character does not close the dialog, so its loop comes back to wait with the script
  // used up. The message must name the dialog's loop; the plain get below is reported as the
  // message loop.
  EXPECT_DEATH(
      {
        ScriptedInput input(InputScript().chars("x"));
        pw::dialog_box(small_dialog(), 0, {});
      },
      "exhausted: the modal loop of dialog .* waits for input with nothing left to feed");
}

TEST_F(TestDriverTest, ExhaustedScriptFailsAPlainGet) {
  EXPECT_DEATH(
      {
        ScriptedInput input{InputScript()};
        pw::MSG m;
        pw::get_message(&m);
      },
      "exhausted: the message loop waits");
}

TEST_F(TestDriverTest, ScriptMistakesFailAtOnce) {
  // Each script here holds a single step whose precondition is missing, and one pump is enough to
  // reach it: no box is up, no control has the id, or the clock is the real one.
  EXPECT_DEATH(
      {
        ScriptedInput input(InputScript().answer(pw::IDOK));
        pw::pump_one();
      },
      "an answer with no message box up");
  EXPECT_DEATH(
      {
        ScriptedInput input(InputScript().click(4711));
        pw::pump_one();
      },
      "no visible control with id 4711");
  EXPECT_DEATH(
      {
        ScriptedInput input(InputScript().advance(10), {.virtual_clock = false});
        pw::pump_one();
      },
      "needs the virtual clock");
}

TEST_F(TestDriverTest, WaitsWithATimeOutEndOnAnAdvance) {
  ScriptedInput input(InputScript().advance(400).advance(100));
  // Read after the driver is installed, so that both readings come from its virtual clock.
  uint64_t start = pw::now_ms();
  EXPECT_EQ(pw::wait_for_input(500), pw::WaitResult::Input);  // after a fed event the caller looks again
  // The first wait ends at 400, short of its 500, and the second after 100 more, so exactly 500
  // have passed. The script is then empty, but a wait of zero times out instead of failing the
  // run.
  EXPECT_EQ(pw::wait_for_input(500), pw::WaitResult::Input);
  EXPECT_EQ(pw::now_ms() - start, 500u);
  EXPECT_EQ(pw::wait_for_input(0), pw::WaitResult::Timeout);
}

TEST_F(TestDriverTest, KeysGoToTheFocusWindowAndChoicesToTheList) {
  pw::DialogTemplate t = small_dialog();
  t.items = {{.class_name = "ListBox", .id = 1012, .cx = 60, .cy = 30, .style = pw::WS_TABSTOP | pw::LBS_NOTIFY}};
  std::vector<int> picked;
  auto proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // The list is filled while the dialog is being set up, so the scripted keys and the choice
    // find three entries, indexes 0 to 2.
    if (msg == pw::WM_INITDIALOG)
      for (const char* s : {"令和", "平成", "昭和"})
        pw::send_dlg_item_message(dlg, 1012, pw::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // WM_COMMAND carries the control id in the low word and the notification in the high word.
    // Only a double click ends the dialog; the selection is read before that, while the list still
    // exists.
    if (msg == pw::WM_COMMAND && LOWORD(wp) == 1012 && HIWORD(wp) == pw::LBN_DBLCLK) {
      picked.push_back(static_cast<int>(pw::send_dlg_item_message(dlg, 1012, pw::LB_GETCURSEL, 0, 0)));
      pw::end_dialog(dlg, pw::IDOK);
    }
    return std::nullopt;
  };
  // The last argument makes the choice a double click, so the dialog closes on index 2 and the
  // script ends with it.
  ScriptedInput input(InputScript().key(pw::VK_DOWN).key(pw::VK_DOWN).choose_item(1012, 2, true));
  EXPECT_EQ(pw::dialog_box(t, 0, proc), pw::IDOK);
  EXPECT_EQ(picked, (std::vector<int>{2}));
}

}  // namespace
