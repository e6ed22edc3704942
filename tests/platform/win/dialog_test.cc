/*
 * Builds dialogs from in-memory templates and checks how they take input, measure themselves and
 * end. Modal tests queue a ScriptedInput first and then call dialog_box, which returns only once
 * the dialog has ended, so the script has to carry the step that ends it. Modeless tests call
 * create_dialog and inspect or pump the returned window themselves. A dialog procedure sees each
 * message before the default handling and returns nullopt to let that handling go on. The
 * fixture's entry template and its two kept texts link the procedure to the checks made after the
 * dialog is gone.
 */
#include "platform/win/dialog.h"

#include <gtest/gtest.h>

#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/input.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "platform/win/timer.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

// Gives the tests a common template and a procedure that copies the edit texts into the fixture,
// where they can still be read after the dialog has closed.
class DialogTest : public wintest::WinTest {
 protected:
  // An id entry dialog: a label, two edits, OK (default) and Cancel.
  static pw::DialogTemplate entry_template() {
    // Positions and sizes are dialog units, not pixels: a quarter of the base width across and an
    // eighth of the base height down. With this 12 point font's 8 x 16 base, one unit is 2 pixels
    // either way.
    pw::DialogTemplate t;
    t.caption = "ログイン";
    t.cx = 156;
    t.cy = 60;
    t.font_face = "ＭＳ 明朝";
    t.font_points = 12;
    // Item order is the tab order: 3001 is the first tab stop and takes the initial focus, then
    // come 3002, OK and Cancel. The label has no WS_TABSTOP and is passed over.
    t.items = {
        {.class_name = pw::kStaticClass, .id = 2001, .x = 2, .y = 2, .cx = 36, .cy = 12, .text = "ID"},
        {.class_name = pw::kEditClass, .id = 3001, .x = 38, .y = 2, .cx = 84, .cy = 12, .style = pw::WS_TABSTOP | pw::WS_BORDER},
        {.class_name = pw::kEditClass, .id = 3002, .x = 38, .y = 16, .cx = 84, .cy = 12, .style = pw::WS_TABSTOP | pw::ES_PASSWORD},
        {.class_name = pw::kButtonClass, .id = pw::IDOK, .x = 20, .y = 40, .cx = 50, .cy = 14, .text = "OK",
         .style = pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON},
        {.class_name = pw::kButtonClass, .id = pw::IDCANCEL, .x = 80, .y = 40, .cx = 50, .cy = 14,
         .text = "キャンセル", .style = pw::WS_TABSTOP},
    };
    return t;
  }

  // Keeps the two texts when OK ends the dialog.
  pw::DialogProc keep_texts() {
    // The texts must be copied while the command is being handled, since the edits go away with
    // the dialog. Any other way of ending leaves both members untouched.
    return [this](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
      if (msg == pw::WM_COMMAND && LOWORD(wp) == pw::IDOK) {
        m_id = pw::get_dlg_item_text(dlg, 3001);
        m_password = pw::get_dlg_item_text(dlg, 3002);
      }
      return std::nullopt;  // the default handling ends the dialog
    };
  }

  std::string m_id, m_password;
};

TEST_F(DialogTest, ModalDialogDrivenByAKeyScript) {
  HWND frame = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE, .cx = 800, .cy = 600});
  // The script must exist before dialog_box is called, because that call blocks. The bytes 82 A0
  // are one double-byte character given raw, so the password ends as the first typed character
  // plus this one.
  ScriptedInput input(InputScript()
                          .chars("A001")
                          .key(pw::VK_TAB)
                          .chars("秘密")  // two double-byte characters, four WM_CHAR messages
                          .key(pw::VK_BACK)
                          .chars("\x82\xA0")  // あ
                          .then("owner is disabled while the dialog runs",
                                [&] { EXPECT_FALSE(pw::is_window_enabled(frame)); })
                          .key(pw::VK_RETURN));
  INT_PTR r = pw::dialog_box(entry_template(), frame, keep_texts());
  EXPECT_EQ(r, pw::IDOK);
  EXPECT_EQ(m_id, "A001");
  EXPECT_EQ(m_password, "秘あ");  // Backspace took the whole second character
  // Nothing left over proves that the dialog did not end before the closing Enter.
  EXPECT_EQ(input.left(), 0u);
  EXPECT_TRUE(pw::is_window_enabled(frame));
  EXPECT_EQ(pw::get_active_window(), frame);
}

TEST_F(DialogTest, EscapeAndShiftTabAndClicks) {
  struct Case {
    const char* name;
    InputScript script;
    INT_PTR result;
    const char* id;
  };
  // Typing starts in 3001, so in the last row "C3" lands there and two Tabs go by way of 3002 to
  // OK. In the first row the "X" is dropped, because only IDOK copies the texts.
  Case cases[] = {
      {"escape cancels", InputScript().chars("X").key(pw::VK_ESCAPE), pw::IDCANCEL, ""},
      {"shift-tab wraps to the cancel button, enter presses it",
       InputScript().key_with(pw::VK_RSHIFT, pw::VK_TAB).key(pw::VK_RETURN), pw::IDCANCEL, ""},
      {"click on OK", InputScript().chars("B2").click(pw::IDOK), pw::IDOK, "B2"},
      {"tab to OK, space presses it", InputScript().chars("C3").key(pw::VK_TAB).key(pw::VK_TAB).key(pw::VK_SPACE),
       pw::IDOK, "C3"},
  };
  for (auto& c : cases) {
    // The fixture outlives the single case, so a text kept by an earlier round would otherwise
    // show up in a later one that cancels.
    m_id = "";
    ScriptedInput input(std::move(c.script));
    EXPECT_EQ(pw::dialog_box(entry_template(), 0, keep_texts()), c.result) << c.name;
    EXPECT_EQ(m_id, c.id) << c.name;
  }
}

TEST_F(DialogTest, TimersOfOtherWindowsRunDuringTheModalLoop) {
  int ticks = 0;
  HWND frame = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE});
  // Three steps of 100 ms against a 100 ms timer give three ticks. Escape comes last, so the modal
  // loop is still running when each of them falls due.
  ScriptedInput input(InputScript().advance(100).advance(100).advance(100).key(pw::VK_ESCAPE));
  pw::set_timer(frame, 1, 100, [&](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  pw::dialog_box(entry_template(), frame, {});
  EXPECT_EQ(ticks, 3);
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
  // The screen has to be large enough for the dialog, 312 x 120 pixels of client area, or its
  // units would be shrunk to fit and the figures below would not hold.
  pw::set_screen_size(1024, 768);
  HWND dlg = pw::create_dialog(entry_template(), 0, {});
  ASSERT_NE(dlg, 0u);
  // 12 points: 16 pixels high, 8 wide.
  EXPECT_EQ(pw::dialog_base_units(dlg), static_cast<LONG>(MAKELONG(8, 16)));
  RECT client;
  pw::get_client_rect(dlg, &client);
  EXPECT_EQ(client.right, 156 * 8 / 4);
  EXPECT_EQ(client.bottom, 60 * 16 / 8);
  RECT edit;
  pw::get_window_rect(pw::get_dlg_item(dlg, 3001), &edit);
  // Window rectangles are in screen coordinates, so the dialog's client origin is subtracted to
  // get the edit's offset: 38 units, 76 pixels.
  POINT origin{0, 0};
  pw::client_to_screen(dlg, &origin);
  EXPECT_EQ(edit.left - origin.x, 38 * 2);
  EXPECT_EQ(edit.bottom - edit.top, 12 * 2);
  // Left and right scale by 8/4, top and bottom by 16/8, so 40 across becomes 80 and 16 down
  // becomes 32.
  RECT r{4, 8, 40, 16};
  pw::map_dialog_rect(dlg, &r);
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 32);
}

// A dialog laid out wider or taller than the screen is made smaller to
// fit it, its controls with it: the spool dialog's 346 units at 12 points
// (698 pixels with its frame) on a 640 x 480 screen, and a tall one.
struct FitCase {
  // The screen is in pixels, the dialog in units. The flags tell which direction is expected to
  // shrink.
  int screen_w, screen_h, cx, cy;
  bool shrunk_x, shrunk_y;
};

TEST_F(DialogTest, ADialogLargerThanTheScreenIsMadeSmallerToFitIt) {
  // At 2 pixels a unit, 346 units are 692 pixels, too wide for 640 but not for 1024; 400 units are
  // 800 pixels, too tall for 600.
  const FitCase cases[] = {
      {640, 480, 346, 38, true, false},
      {1024, 768, 346, 38, false, false},
      {800, 600, 156, 400, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h << ", " << c.cx << "x" << c.cy << " units");
    pw::set_screen_size(c.screen_w, c.screen_h);
    pw::DialogTemplate t = entry_template();
    t.style = pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME;
    t.cx = c.cx;
    t.cy = c.cy;
    // A button at the far corner.
    t.items.push_back({.class_name = pw::kButtonClass, .id = 9, .x = c.cx - 30, .y = c.cy - 14, .cx = 28, .cy = 12,
                       .text = "終了"});
    HWND dlg = pw::create_dialog(t, 0, {});
    ASSERT_NE(dlg, 0u);
    // The button ends 2 units short of the client's right and bottom edges. If the dialog shrank
    // but its controls kept their size, it would stick out.
    RECT r{}, corner{};
    pw::get_window_rect(dlg, &r);
    pw::get_window_rect(pw::get_dlg_item(dlg, 9), &corner);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, c.screen_w);
    EXPECT_LE(r.bottom, c.screen_h);
    EXPECT_LE(corner.right, r.right) << "the corner's button is outside the dialog";
    EXPECT_LE(corner.bottom, r.bottom) << "the corner's button is outside the dialog";
    // Units shrink only the way that needs it (12 points: 8 x 16 pixels).
    LONG units = pw::dialog_base_units(dlg);
    // Comparing with the flag checks both outcomes: a direction that fits must keep its full base
    // unit.
    EXPECT_EQ(LOWORD(units) < 8, c.shrunk_x) << LOWORD(units);
    EXPECT_EQ(HIWORD(units) < 16, c.shrunk_y) << HIWORD(units);
    pw::destroy_window(dlg);
  }
}

TEST_F(DialogTest, ModelessDialogShowsWhenVisibleAndHearsItsShowNotification) {
  auto t = entry_template();
  t.style |= pw::WS_VISIBLE | pw::DS_CENTER;
  int shown = 0;
  HWND dlg = pw::create_dialog(t, 0, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // A nonzero wp means the window is being shown, so hiding it would not count.
    if (msg == pw::WM_SHOWWINDOW && wp) ++shown;
    return std::nullopt;
  });
  EXPECT_TRUE(pw::is_window_visible(dlg));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(pw::get_focus(), pw::get_dlg_item(dlg, 3001));  // the first tab stop
  RECT r;
  pw::get_window_rect(dlg, &r);
  // No screen size is set in this test, so it relies on a width of 1024 being in force.
  EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
}

TEST_F(DialogTest, EndDialogFromInitDialogNeverShowsIt) {
  bool shown = false;
  INT_PTR r = pw::dialog_box(entry_template(), 0, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (msg == pw::WM_INITDIALOG) {
      // The 77 is the last argument of dialog_box, handed through as the lParam of WM_INITDIALOG.
      EXPECT_EQ(lp, 77);
      pw::end_dialog(dlg, 42);
    }
    if (msg == pw::WM_SHOWWINDOW) shown = true;
    return std::nullopt;
  }, 77);
  EXPECT_EQ(r, 42);
  EXPECT_FALSE(shown);
}

TEST_F(DialogTest, ControlAskingForAllKeysGetsEnterAndEscape) {
  std::vector<WPARAM> keys;
  pw::register_class({"AllKeys", [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                        // The dialog asks the focused control for this code before using a key
                        // itself. With all keys wanted, Enter no longer presses the default
                        // button, Escape no longer cancels and Tab no longer moves the focus.
                        if (m == pw::WM_GETDLGCODE) return pw::DLGC_WANTARROWS | pw::DLGC_WANTALLKEYS;
                        if (m == pw::WM_KEYDOWN) keys.push_back(wp);
                        return pw::def_window_proc(w, m, wp, lp);
                      }});
  pw::DialogTemplate t;
  t.cx = 100;
  t.cy = 40;
  t.items = {{.class_name = "AllKeys", .id = 3001, .cx = 50, .cy = 12, .style = pw::WS_TABSTOP},
             {.class_name = pw::kButtonClass, .id = pw::IDOK, .y = 20, .cx = 40, .cy = 14, .style = pw::BS_DEFPUSHBUTTON}};
  // The click is what ends the dialog, as the three keys before it go to the control.
  ScriptedInput input(InputScript().key(pw::VK_RETURN).key(pw::VK_ESCAPE).key(pw::VK_TAB).click(pw::IDOK));
  EXPECT_EQ(pw::dialog_box(t, 0, {}), pw::IDOK);
  EXPECT_EQ(keys, (std::vector<WPARAM>{pw::VK_RETURN, pw::VK_ESCAPE, pw::VK_TAB}));
}

}  // namespace

namespace {

// The progress-and-cancel box as its owners drive it: modeless, advanced
// and pumped by the owner between units of work, cancelled by a click.
TEST_F(DialogTest, ModelessProgressBoxCancelledBetweenSteps) {
  pw::DialogTemplate t;
  t.caption = "処理中";
  t.style = pw::WS_POPUP | pw::WS_VISIBLE | pw::WS_CAPTION | pw::DS_MODALFRAME | pw::DS_CENTER;
  t.cx = 216;
  t.cy = 40;
  t.font_face = "ＭＳ Ｐゴシック";
  t.font_points = 9;
  t.items = {
      {.class_name = pw::kStaticClass, .id = -1, .x = 2, .y = 2, .cx = 212, .cy = 8,
       .text = "中断する場合は、下記のキャンセルをマウスでクリックして下さい。", .style = pw::SS_CENTER},
      {.class_name = pw::kProgressClass, .id = 9001, .x = 2, .y = 12, .cx = 212, .cy = 10, .text = "Progress1",
       .style = pw::WS_BORDER},
      {.class_name = pw::kButtonClass, .id = 1010, .x = 83, .y = 24, .cx = 50, .cy = 14, .text = "ｷｬﾝｾﾙ",
       .style = pw::WS_TABSTOP},
  };
  HWND owner = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE, .cx = 800, .cy = 600});
  bool interrupted = false;
  HWND box = pw::create_dialog(t, owner, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == pw::WM_INITDIALOG) {
      // The range of 0 to 10 with a step of 1 matches the ten units of work below, one PBM_STEPIT
      // each.
      pw::send_dlg_item_message(dlg, 9001, pw::PBM_SETRANGE32, 0, 10);
      pw::send_dlg_item_message(dlg, 9001, pw::PBM_SETSTEP, 1, 0);
    }
    if (msg == pw::WM_COMMAND && LOWORD(wp) == 1010) {
      interrupted = true;
      // A modeless dialog is closed by destroying it. Returning 0 instead of nullopt then marks
      // the command as handled, so no default handling follows for a window that is gone.
      pw::destroy_window(dlg);
      return 0;
    }
    return std::nullopt;
  });
  ASSERT_NE(box, 0u);
  HWND bar = pw::get_dlg_item(box, 9001);
  int done = 0;
  // Units 0 to 3 are counted and the click is queued at the end of unit 3. The pump at the start
  // of unit 4 delivers it, and the loop stops with done at 4.
  for (int unit = 0; unit < 10; ++unit) {
    pw::pump_messages();
    // This has to come between the pump and the step: once cancelled, the box and its bar no
    // longer exist.
    if (interrupted) break;
    ++done;
    pw::send_message(bar, pw::PBM_STEPIT, 0, 0);
    if (unit == 3) pw::inject_click(pw::get_dlg_item(box, 1010), {10, 10});  // the user presses Cancel
  }
  EXPECT_EQ(done, 4);
  EXPECT_FALSE(pw::is_window(box));
  EXPECT_EQ(pw::get_active_window(), owner);
}

}  // namespace
