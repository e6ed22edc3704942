/*
 * Drives the button, edit, list box, combo box and progress bar controls as a program and a user
 * would. The fixture makes a parent window that records the WM_COMMAND notifications, and tests
 * create controls as its children. Messages sent with send_message take effect at once, while
 * injected keys, characters and clicks wait in a queue until pump delivers them. Results are then
 * read back through messages, the window text, the recorded notifications and the beeps. Tests
 * that compare notifications often clear the record after setting the focus, because gaining the
 * focus can itself notify.
 */
#include "platform/win/controls/controls.h"

#include <gtest/gtest.h>

#include "platform/win/clipboard.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/input.h"
#include "platform/win/message_box.h"
#include "platform/win/test_driver.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

// A parent window that records the notifications (id, code) it gets.
class ControlsTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    m_parent = pw::create_window({.class_name = "Host", .style = pw::WS_VISIBLE,
                                  .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    // WM_COMMAND carries the control's id in the low word of
                                    // wParam and the notification code in the high word.
                                    if (m == pw::WM_COMMAND) m_notes.push_back({LOWORD(wp), HIWORD(wp)});
                                    return pw::def_window_proc(w, m, wp, lp);
                                  },
                                  .cx = 400, .cy = 300});
    // Beeps are counted outside the fixture, so those of an earlier test must not carry over.
    pw::reset_beeps();
  }

  // The default id of 100 is the one the expected notes use; tests that tell several controls
  // apart pass their own.
  HWND make(const char* cls, DWORD style, int id = 100, int cy = 20) {
    return pw::create_window({.class_name = cls, .style = style | pw::WS_VISIBLE | pw::WS_TABSTOP,
                              .parent = m_parent, .id = id, .cx = 120, .cy = cy});
  }

  // Delivers queued input as a plain loop would.
  void pump() { pw::pump_messages(); }

  std::vector<std::pair<int, int>> m_notes;
  HWND m_parent = 0;
};

using Note = std::pair<int, int>;

TEST_F(ControlsTest, ButtonKindsOnClick) {
  struct Case {
    DWORD style;
    int clicks;
    WPARAM check;
  };
  // A plain check box leaves its state to the program, so a click only notifies. The automatic
  // kinds change by themselves: two clicks bring a check box back to 0 and a three-state button to
  // 2.
  const Case cases[] = {
      {pw::BS_PUSHBUTTON, 1, 0}, {pw::BS_CHECKBOX, 1, 0},       {pw::BS_AUTOCHECKBOX, 1, 1},
      {pw::BS_AUTOCHECKBOX, 2, 0}, {pw::BS_AUTO3STATE, 2, 2},   {pw::BS_AUTORADIOBUTTON, 1, 1},
  };
  for (const auto& c : cases) {
    m_notes.clear();
    HWND b = make(pw::kButtonClass, c.style);
    for (int i = 0; i < c.clicks; ++i) pw::inject_click(b, {5, 5});
    pump();
    EXPECT_EQ(pw::send_message(b, pw::BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.check)) << c.style;
    EXPECT_EQ(m_notes, std::vector<Note>(c.clicks, Note{100, pw::BN_CLICKED})) << c.style;
    EXPECT_EQ(pw::get_focus(), b);
    pw::destroy_window(b);
  }
}

// WS_GROUP starts a new group, so a and b form one and the third button begins the next. Clicking
// b therefore clears a but leaves the third one checked.
TEST_F(ControlsTest, AutoRadioButtonsOfAGroupExcludeEachOther) {
  HWND a = make(pw::kButtonClass, pw::BS_AUTORADIOBUTTON | pw::WS_GROUP, 1);
  HWND b = make(pw::kButtonClass, pw::BS_AUTORADIOBUTTON, 2);
  HWND other = make(pw::kButtonClass, pw::BS_AUTORADIOBUTTON | pw::WS_GROUP, 3);
  pw::send_message(other, pw::BM_SETCHECK, pw::BST_CHECKED, 0);
  pw::send_message(a, pw::BM_CLICK, 0, 0);
  pw::send_message(b, pw::BM_CLICK, 0, 0);
  EXPECT_EQ(pw::send_message(a, pw::BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(pw::send_message(b, pw::BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(pw::send_message(other, pw::BM_GETCHECK, 0, 0), 1);
}

TEST_F(ControlsTest, DisabledButtonTakesNoClick) {
  HWND b = make(pw::kButtonClass, pw::BS_PUSHBUTTON);
  pw::enable_window(b, false);
  // Neither way of clicking works: the injected click is refused at once, and BM_CLICK is ignored
  // by the disabled button.
  EXPECT_FALSE(pw::inject_click(b, {5, 5}));
  pw::send_message(b, pw::BM_CLICK, 0, 0);
  pump();
  EXPECT_TRUE(m_notes.empty());
}

TEST_F(ControlsTest, EditTypingWithDoubleByteCharactersAndTheLimit) {
  HWND e = make(pw::kEditClass, 0);
  pw::send_message(e, pw::EM_LIMITTEXT, 5, 0);
  pw::set_focus(e);
  m_notes.clear();
  pw::inject_chars("AB漢字");  // 2 + 4 bytes: the second kanji does not fit
  pump();
  EXPECT_EQ(pw::get_window_text(e), "AB漢");
  // A, B and the first kanji fill 4 of the 5 bytes, each with one EN_CHANGE. The second kanji
  // would make 6, so it is dropped whole with a single EN_MAXTEXT.
  EXPECT_EQ(std::count(m_notes.begin(), m_notes.end(), Note{100, pw::EN_CHANGE}), 3);
  EXPECT_EQ(std::count(m_notes.begin(), m_notes.end(), Note{100, pw::EN_MAXTEXT}), 1);
  pw::press_key(pw::VK_LEFT);  // over the whole kanji
  pw::press_key(pw::VK_BACK);  // the B
  pump();
  // WM_CHAR for Backspace comes from translation; a plain pump translates.
  EXPECT_EQ(pw::get_window_text(e), "A漢");
  // Starting from 9 shows that EM_GETSEL really writes both values. The caret is at byte 1,
  // between the A and the kanji.
  DWORD start = 9, end = 9;
  pw::send_message(e, pw::EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
}

TEST_F(ControlsTest, EditSelectionAndReplaceNeverSplitACharacter) {
  HWND e = make(pw::kEditClass, 0);
  pw::set_window_text(e, "あいう");
  // Positions are bytes: 1 lies inside the first character and 3 inside the second, so the
  // selection becomes 0 to 2 and only the first character is replaced.
  pw::send_message(e, pw::EM_SETSEL, 1, 3);  // both ends inside a character: moved to its start
  pw::send_message(e, pw::EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(pw::get_window_text(e), "Xいう");
  // From 0 to -1 selects the whole text, so the limit of 3 applies to the new text alone: 1 byte
  // for A and 2 for the kana leave no room for B.
  pw::send_message(e, pw::EM_SETSEL, 0, -1);
  pw::send_message(e, pw::EM_LIMITTEXT, 3, 0);
  pw::send_message(e, pw::EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("AかB"));
  EXPECT_EQ(pw::get_window_text(e), "Aか");
}

TEST_F(ControlsTest, EditStylesFilterTyping) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* text;
    size_t beeps;
  };
  const Case cases[] = {
      {pw::ES_NUMBER, "1a2", "12", 1},
      {pw::ES_UPPERCASE, "ab", "AB", 0},
      {pw::ES_READONLY, "ab", "", 2},
  };
  for (const auto& c : cases) {
    pw::reset_beeps();
    HWND e = make(pw::kEditClass, c.style);
    pw::set_focus(e);
    pw::inject_chars(c.typed);
    pump();
    EXPECT_EQ(pw::get_window_text(e), c.text) << c.style;
    EXPECT_EQ(pw::beeps().size(), c.beeps) << c.style;
    pw::destroy_window(e);
  }
}

TEST_F(ControlsTest, ListBoxKeysMoveTheSelectionAndNotify) {
  HWND l = make(pw::kListBoxClass, pw::LBS_NOTIFY | pw::LBS_SORT, 100, 48);  // three rows of 16
  for (const char* s : {"cherry", "Apple", "banana", "date", "elder"})
    pw::send_message(l, pw::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[32];
  pw::send_message(l, pw::LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Apple");
  // A start of -1 searches from the first row. "BAN" finds "banana" at row 1, so case does not
  // matter, and the search leaves the selection unset.
  EXPECT_EQ(pw::send_message(l, pw::LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BAN")), 1);
  EXPECT_EQ(pw::send_message(l, pw::LB_GETCURSEL, 0, 0), pw::LB_ERR);
  pw::set_focus(l);
  m_notes.clear();
  pw::press_key(pw::VK_DOWN);  // no selection yet: the first row
  pw::press_key(pw::VK_END);
  pw::press_key(pw::VK_DOWN);  // already last: no change, no notification
  pump();
  EXPECT_EQ(pw::send_message(l, pw::LB_GETCURSEL, 0, 0), 4);
  // The list shows three rows, so with the last row, 4, selected it has scrolled to show rows 2 to
  // 4.
  EXPECT_EQ(pw::send_message(l, pw::LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(std::count(m_notes.begin(), m_notes.end(), Note{100, pw::LBN_SELCHANGE}), 2);
  // A typed letter selects the row that starts with it: "cherry" is row 2 in sorted order.
  pw::inject_chars("c");
  pump();
  EXPECT_EQ(pw::send_message(l, pw::LB_GETCURSEL, 0, 0), 2);
  m_notes.clear();
  pw::send_message(l, pw::LB_SETCURSEL, 0, 0);  // a program's change does not notify
  EXPECT_TRUE(m_notes.empty());
}

TEST_F(ControlsTest, ListBoxClicksAndKeysForTheParent) {
  HWND l = make(pw::kListBoxClass, pw::LBS_NOTIFY | pw::LBS_WANTKEYBOARDINPUT, 100, 96);
  for (const char* s : {"0", "1", "2"}) pw::send_message(l, pw::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  std::vector<WORD> vkeys;
  pw::set_window_proc(m_parent, [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == pw::WM_VKEYTOITEM) {
      vkeys.push_back(LOWORD(wp));
      // The answer to WM_VKEYTOITEM is the row to select, or -1 to let the list box handle the key
      // itself.
      return LOWORD(wp) == pw::VK_NUMPAD0 + 2 ? 2 : -1;  // keypad 2 picks row 2
    }
    if (m == pw::WM_COMMAND) m_notes.push_back({LOWORD(wp), HIWORD(wp)});
    return pw::def_window_proc(w, m, wp, lp);
  });
  // Rows are 16 pixels high, so y = 19 falls in row 1. The second click selects nothing new and
  // gives only LBN_DBLCLK.
  pw::inject_click(l, {5, 16 + 3}, pw::MouseButton::Left, true);  // row 1, twice
  pump();
  EXPECT_EQ(pw::send_message(l, pw::LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(m_notes, (std::vector<Note>{{100, pw::LBN_SETFOCUS}, {100, pw::LBN_SELCHANGE}, {100, pw::LBN_DBLCLK}}));
  pw::press_key(pw::VK_NUMPAD0 + 2);
  pump();
  EXPECT_EQ(pw::send_message(l, pw::LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(vkeys, (std::vector<WORD>{static_cast<WORD>(pw::VK_NUMPAD0 + 2)}));
}

TEST_F(ControlsTest, ListBoxTabStopsInDialogUnits) {
  HWND plain = make(pw::kListBoxClass, 0, 100, 48);
  int stop = 85;
  // Without LBS_USETABSTOPS the list box refuses tab stops.
  EXPECT_EQ(pw::send_message(plain, pw::LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), FALSE);

  HWND l = make(pw::kListBoxClass, pw::LBS_USETABSTOPS, 101, 48);
  // Tab stops are given in dialog units, four to one horizontal base unit. With a base of 8
  // pixels, for example, the default 32 units make 64 pixels and 85 units make 170.
  const int base = LOWORD(static_cast<uintptr_t>(pw::dialog_base_units(m_parent)));
  ASSERT_GT(base, 0);
  auto next = [&](int x) { return static_cast<int>(pw::send_message(l, pw::WMX_NEXT_TAB_STOP, static_cast<WPARAM>(x), 0)); };
  const int every32 = 32 * base / 4;
  EXPECT_EQ(next(0), every32);  // the default spacing
  EXPECT_EQ(next(every32), 2 * every32);

  ASSERT_EQ(pw::send_message(l, pw::LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), TRUE);
  const int px = 85 * base / 4;
  EXPECT_EQ(next(0), px);
  // The stop returned lies strictly after x: one pixel before a stop gives that stop, the stop
  // itself gives the next.
  EXPECT_EQ(next(px - 1), px);
  EXPECT_EQ(next(px), 2 * px);  // one stop repeats

  const int several[] = {10, 40};
  ASSERT_EQ(pw::send_message(l, pw::LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(several)), TRUE);
  EXPECT_EQ(next(0), 10 * base / 4);
  EXPECT_EQ(next(10 * base / 4), 40 * base / 4);
  EXPECT_GT(next(40 * base / 4), 40 * base / 4);  // past the last: the default spacing

  const int falling[] = {40, 10};
  // Stops must rise; a falling list is refused. A count of 0 then brings back the default spacing.
  EXPECT_EQ(pw::send_message(l, pw::LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(falling)), FALSE);
  ASSERT_EQ(pw::send_message(l, pw::LB_SETTABSTOPS, 0, 0), TRUE);
  EXPECT_EQ(next(0), every32);
}

TEST_F(ControlsTest, DropDownListChoosesAndCancels) {
  HWND c = make(pw::kComboBoxClass, pw::CBS_DROPDOWNLIST, 1006);
  for (const char* s : {"A:", "C:", "D:"}) pw::send_message(c, pw::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  pw::send_message(c, pw::CB_SETCURSEL, 1, 0);
  EXPECT_EQ(pw::get_window_text(c), "C:");
  pw::set_focus(c);
  m_notes.clear();
  pw::press_key(pw::VK_F4);    // drop down
  pw::press_key(pw::VK_DOWN);  // D:
  // Escape restores the choice from before the list dropped down. The move to D: has already sent
  // CBN_SELCHANGE by then, so a program must wait for the end of the selection before relying on
  // it.
  pw::press_key(pw::VK_ESCAPE);
  pump();
  EXPECT_EQ(pw::get_window_text(c), "C:");
  EXPECT_EQ(m_notes, (std::vector<Note>{{1006, pw::CBN_DROPDOWN}, {1006, pw::CBN_SELCHANGE},
                                        {1006, pw::CBN_SELENDCANCEL}, {1006, pw::CBN_CLOSEUP}}));
  // Choosing row 0 directly sets both selection and text, and leaves the list closed.
  pw::send_message(c, pw::WMX_CHOOSE_ITEM, 0, 0);
  EXPECT_EQ(pw::send_message(c, pw::CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(pw::get_window_text(c), "A:");
  EXPECT_EQ(pw::send_message(c, pw::CB_GETDROPPEDSTATE, 0, 0), 0);
}

TEST_F(ControlsTest, DropDownComboEditsItsText) {
  HWND c = make(pw::kComboBoxClass, pw::CBS_DROPDOWN);
  pw::send_message(c, pw::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("abc"));
  pw::set_focus(c);
  m_notes.clear();
  pw::inject_chars("xy\b");
  pump();
  EXPECT_EQ(pw::get_window_text(c), "x");
  // Each of the three keys changes the text: x, y, then the Backspace that removes y.
  EXPECT_EQ(std::count(m_notes.begin(), m_notes.end(), Note{100, pw::CBN_EDITCHANGE}), 3);
}

TEST_F(ControlsTest, ProgressBarRangeStepAndWrap) {
  HWND p = make(pw::kProgressClass, 0, 9001);
  pw::send_message(p, pw::PBM_SETRANGE32, 0, 10);
  pw::send_message(p, pw::PBM_SETSTEP, 1, 0);
  for (int i = 0; i < 10; ++i) pw::send_message(p, pw::PBM_STEPIT, 0, 0);
  EXPECT_EQ(pw::send_message(p, pw::PBM_GETPOS, 0, 0), 10);
  // PBM_STEPIT returns the position before the step. A step past the end wraps to the start, while
  // PBM_DELTAPOS below stops at the limit: 0 + 25 gives 10.
  EXPECT_EQ(pw::send_message(p, pw::PBM_STEPIT, 0, 0), 10);  // the old position
  EXPECT_EQ(pw::send_message(p, pw::PBM_GETPOS, 0, 0), 0);   // eleventh step: from the start
  pw::send_message(p, pw::PBM_DELTAPOS, 25, 0);
  EXPECT_EQ(pw::send_message(p, pw::PBM_GETPOS, 0, 0), 10);  // an amount stops at the end
  pw::PBRANGE range{};
  // TRUE asks for the low limit as the return value; the structure receives the range as well.
  EXPECT_EQ(pw::send_message(p, pw::PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 10);
}

TEST_F(ControlsTest, EditCopyAndPasteWhenTheClipboardCannotBeOpened) {
  HWND e = make(pw::kEditClass, 0);
  pw::set_window_text(e, "copy me");
  pw::send_message(e, pw::EM_SETSEL, 0, 4);
  // Only the next open fails, so the first WM_COPY has no effect and the second one copies "copy".
  pw::fail_clipboard_open(1);
  pw::send_message(e, pw::WM_COPY, 0, 0);  // nothing copied
  EXPECT_FALSE(pw::is_clipboard_format_available(pw::CF_TEXT));
  pw::send_message(e, pw::WM_COPY, 0, 0);
  // The caret goes to the end, after 7 bytes, so the paste appends instead of replacing the
  // selected "copy".
  pw::send_message(e, pw::EM_SETSEL, 7, 7);
  pw::send_message(e, pw::WM_PASTE, 0, 0);
  EXPECT_EQ(pw::get_window_text(e), "copy mecopy");
  // From here on opening fails, and the paste must leave the text as it was.
  pw::fail_clipboard_open(-1);
  pw::send_message(e, pw::WM_PASTE, 0, 0);
  EXPECT_EQ(pw::get_window_text(e), "copy mecopy");
}

}  // namespace
