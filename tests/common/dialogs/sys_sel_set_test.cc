/*
 * Drives SysSelSet with scripted keys and clicks and checks its result word, the code byte, the
 * text buffer, the beeps and the message boxes. Mode 1 opens a modal list, mode 2 turns a code
 * into text without a dialog, and the other modes tried hand back the mask. The helper pick runs
 * the dialog under a script, and look adds a step that copies the title, rows and selection into
 * the fixture, since the window is gone when the call returns. Accepting a row gives 1 if the code
 * stayed the same and 2 if it changed; Esc also gives 2.
 */
#include "common/dialogs/sys_sel_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogs/sys_code_lists.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_surface.h"
#include "platform/win/controls/controls.h"
#include "platform/win/geometry.h"
#include "platform/win/keys.h"
#include "platform/win/message_box.h"
#include "platform/win/reset.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"
#include "tests/support/command_window.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

// Holds the owner window, the commands it receives and the last picture of the dialog taken by
// look.
class SysSelSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_owner = testsupport::command_window(m_commands);
    pw::reset_beeps();
  }
  // Some tests set the screen size or the base units, or create windows of their own, so the
  // window system is reset after each one.
  void TearDown() override { pw::reset_window_system(); }

  // The script must be installed before the modal call, and the boxes are copied out before the
  // input object goes away. A test has to end its script with something that closes the dialog.
  WORD pick(InputScript script, BYTE group, BYTE detail, BYTE* code, char* text, WORD mask = 0) {
    ScriptedInput input(std::move(script));
    WORD r = SysSelSet(m_owner, "テスト", 1, mask, group, detail, code, text);
    m_boxes = input.boxes_shown();
    return r;
  }

  // The picker's window and its rows, seen from inside the dialog.
  InputScript& look(InputScript& s) {
    // The step just reads, leaving the dialog open, and returns the script so that the closing
    // keys can be chained on.
    return s.then("look", [this] {
      HWND list = pw::find_control(1012);
      m_dialog = pw::get_parent(list);
      m_title = pw::get_window_text(m_dialog);
      pw::get_window_rect(m_dialog, &m_rect);
      // A test may look at two dialogs in turn, so the rows of the earlier one are dropped.
      m_rows.clear();
      int n = static_cast<int>(pw::send_message(list, pw::LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the buffer's size, so the buffer must be larger than the longest
        // row; the window list has rows of 60 bytes.
        char buf[128] = {};
        pw::send_message(list, pw::LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
        m_rows.push_back(buf);
      }
      m_selected = static_cast<int>(pw::send_message(list, pw::LB_GETCURSEL, 0, 0));
    });
  }

  HWND m_owner = 0, m_dialog = 0;
  std::vector<int> m_commands;
  std::vector<pw::MessageBoxRequest> m_boxes;
  std::string m_title;
  RECT m_rect{};
  std::vector<std::string> m_rows;
  int m_selected = -1;
};

// Code 9 matches no row, so the first is selected. Enter then replaces both outputs, with code 6
// and its name, and the result is 2.
TEST_F(SysSelSetTest, UnknownCodePreselectsRowZeroAndOkReportsTheChange) {
  BYTE code = 9;
  char text[64] = "old";
  InputScript s;
  look(s).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 1, 0, &code, text), 2);
  EXPECT_EQ(m_title, "年号 選択");
  EXPECT_EQ(m_rows, (std::vector<std::string>{"令和", "平成", "昭和", "大正", "明治", "不明"}));
  EXPECT_EQ(m_selected, 0);
  EXPECT_EQ(code, 6);
  EXPECT_STREQ(text, "令和");
}

// Detail 3 adds a seventh, blank row for code 0. Accepting it leaves the code as it was, hence 1,
// and the text becomes four blanks.
TEST_F(SysSelSetTest, BlankRowOfTheVariantIsPreselectedForCodeZero) {
  BYTE code = 0;
  char text[64] = "";
  InputScript s;
  look(s).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 1, 3, &code, text), 1);
  ASSERT_EQ(m_rows.size(), 7u);
  EXPECT_EQ(m_rows[6], "    ");
  EXPECT_EQ(m_selected, 6);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(text, "    ");
}

// The digit is a row index counted from 0, not a code: 2 selects the third row of group 1, whose
// code is 1. The 9 for group 13 ends on code 1, the one passed in. The result is 2 only for group
// 5, where the code changes.
TEST_F(SysSelSetTest, KeypadDigitThenEnterTakesThatRow) {
  struct Case {
    BYTE group;
    UINT key;
    BYTE code;
    const char* text;
  } cases[] = {{1, pw::VK_NUMPAD0 + 2, 1, "昭和"}, {5, pw::VK_NUMPAD0 + 1, 5, "Junior"}, {13, pw::VK_NUMPAD0 + 9, 1, "切り捨て"}};
  for (const Case& c : cases) {
    BYTE code = 1;
    char text[64] = "";
    WORD r = pick(InputScript().key(c.key).key(pw::VK_RETURN), c.group, 0, &code, text);
    EXPECT_EQ(code, c.code) << int(c.group);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(r, c.code == 1 ? 1 : 2);
  }
}

// A mask bit allows one extra way out and is itself the result: 64 for button 1014, 16 for Home or
// 1015, 8 for F12 or 1016. With mask 0, Home and F12 beep, the click on 1014 does nothing, and Esc
// ends with 2. None of these endings touches the code or the text.
TEST_F(SysSelSetTest, EndingsUnderTheMask) {
  struct Case {
    WORD mask;
    std::function<void(InputScript&)> input;
    WORD result;
    size_t beeps;
  } cases[] = {
      {64, [](InputScript& s) { s.click(1014); }, 64, 0},
      {16, [](InputScript& s) { s.key(pw::VK_HOME); }, 16, 0},
      {16, [](InputScript& s) { s.click(1015); }, 16, 0},
      {8, [](InputScript& s) { s.key(pw::VK_F12); }, 8, 0},
      {8, [](InputScript& s) { s.click(1016); }, 8, 0},
      {0, [](InputScript& s) { s.key(pw::VK_HOME).key(pw::VK_F12).click(1014).key(pw::VK_ESCAPE); }, 2, 2},
  };
  for (const Case& c : cases) {
    pw::reset_beeps();
    BYTE code = 2;
    char text[64] = "keep";
    InputScript s;
    c.input(s);
    EXPECT_EQ(pick(std::move(s), 2, 0, &code, text, c.mask), c.result) << c.mask;
    EXPECT_EQ(code, 2);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(pw::beeps().size(), c.beeps);
  }
}

// F1, F2 and F13 arrive at the owner as commands 57670, 2 and 202, in that order. The dialog stays
// open until Enter.
TEST_F(SysSelSetTest, FunctionKeysGoToTheParentAndTheDialogStays) {
  BYTE code = 1;
  char text[64] = "";
  EXPECT_EQ(pick(InputScript().key(pw::VK_F1).key(pw::VK_F2).key(pw::VK_F13).key(pw::VK_RETURN), 2, 0, &code, text), 1);
  EXPECT_EQ(m_commands, (std::vector<int>{57670, 2, 202}));
}

// The sizes are fixed before the dialog opens, because its layout is worked out from them. The
// width is (32 + 40 + 12) * 2 = 168 pixels plus the scroll bar and both frames, and the window
// sits against the right edge of the screen.
TEST_F(SysSelSetTest, ListSizedByLayout) {
  pw::set_screen_size(1024, 768);
  pw::set_dialog_base_units(8, 16);
  BYTE code = 1;
  char text[64] = "";
  InputScript s;
  look(s).key(pw::VK_RETURN);
  pick(std::move(s), 3, 0, &code, text);
  int vs = pw::get_system_metrics(pw::SM_CXVSCROLL), fx = pw::get_system_metrics(pw::SM_CXDLGFRAME);
  int width = (32 + 40 + 12) * 2 + vs + 2 * fx;
  EXPECT_EQ(m_rect.right - m_rect.left, width);
  EXPECT_EQ(m_rect.left, 1024 - width);
}

// For this group the text buffer is input as well as output. It brings in maker codes ended by a
// zero: 2 and 1 become the two rows in that order, and 99, which has no name, is left out. Down
// moves to the second row, so code 1 is returned.
TEST_F(SysSelSetTest, MakersNamedByTheCaller) {
  BYTE code = 0;
  char text[64] = {2, 99, 1, 0};
  InputScript s;
  look(s).key(pw::VK_DOWN).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 15, 0, &code, text), 2);
  EXPECT_EQ(m_title, "車輌メーカー 選択");
  EXPECT_EQ(m_rows, (std::vector<std::string>{"ニッサン", "トヨタ　"}));
  EXPECT_EQ(code, 1);
  EXPECT_STREQ(text, "トヨタ　");
}

TEST_F(SysSelSetTest, EmptyListRefusesOk) {
  // Kind 4 with an unknown variant: a title, no rows, no count error.
  BYTE code = 3;
  char text[64] = "keep";
  InputScript s;
  // Enter and the click on 1013 each beep, as there is no row to accept, and Esc is left as the
  // way out.
  look(s).key(pw::VK_RETURN).click(1013).key(pw::VK_ESCAPE);
  EXPECT_EQ(pick(std::move(s), 4, 0, &code, text), 2);
  EXPECT_EQ(m_title, "出力装置 選択");
  EXPECT_TRUE(m_rows.empty());
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(pw::beeps().size(), 2u);
  EXPECT_EQ(code, 3);
  EXPECT_STREQ(text, "keep");
}

TEST_F(SysSelSetTest, KindWithoutListShowsTheCountErrorAndStaysOpen) {
  BYTE code = 1;
  char text[64] = "keep";
  InputScript s;
  // The answer is queued first because the count error appears before the step that looks at the
  // dialog. The dialog then stays open under its general title until Esc.
  s.answer(pw::IDOK);
  look(s).key(pw::VK_ESCAPE);
  EXPECT_EQ(pick(std::move(s), 7, 3, &code, text), 2);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, "SysSelSet() Cnt Error GroupCnt=7 DetailCnt=3");
  EXPECT_EQ(m_boxes[0].caption, "テスト");
  EXPECT_EQ(m_title, "選択");
}

// Detail 2 lists the children of the window stored through SysSelSetWindow. The chosen handle goes
// back to that same place, while the code byte receives just the row number.
TEST_F(SysSelSetTest, WindowListKeepsTheReferenceApartFromTheCodeByte) {
  HWND parent =
      pw::create_window({.class_name = "Frame", .text = "親", .style = pw::WS_VISIBLE, .cx = 300, .cy = 200});
  std::vector<HWND> kids;
  // More children than the list takes: 25 are made and 20 appear.
  for (int i = 0; i < 25; ++i)
    kids.push_back(pw::create_window({.class_name = "Static",
                                      .text = "子ウインドウ" + std::to_string(i),
                                      .style = pw::WS_CHILD | pw::WS_VISIBLE,
                                      .parent = parent,
                                      .id = 100 + i}));
  // The caller's code is one byte; the bytes after it are not the picker's.
  struct {
    BYTE code;
    // A known pattern right behind the code byte, so that a write wider than one byte would change
    // it.
    BYTE guard[7];
  } place{9, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}};
  const auto guard_kept = [&] {
    for (BYTE g : place.guard)
      if (g != 0xAA) return false;
    return true;
  };
  char text[64] = "";
  *SysSelSetWindow() = parent;
  InputScript s;
  // Digit 3 picks row 3, so the code becomes 3 and the stored handle is the fourth child.
  look(s).key(pw::VK_NUMPAD0 + 3).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 14, 2, &place.code, text), 2);
  EXPECT_EQ(m_rows.size(), 20u);  // the table's room
  EXPECT_EQ(m_rows[3].size(), 60u);
  EXPECT_EQ(*SysSelSetWindow(), kids[3]);
  EXPECT_EQ(place.code, 3);
  EXPECT_TRUE(guard_kept());
  EXPECT_EQ(std::string(text), m_rows[3]);

  // The top-level list needs nothing in: the code byte alone is touched.
  place.code = 9;
  InputScript top;
  look(top).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(top), 14, 1, &place.code, text), 2);
  ASSERT_FALSE(m_rows.empty());
  // Enter takes the preselected first row, which turns code 9 into row number 0.
  EXPECT_EQ(place.code, 0);
  EXPECT_TRUE(guard_kept());
  EXPECT_NE(*SysSelSetWindow(), kids[3]);
  EXPECT_EQ(std::string(text), m_rows[0]);
}

// Mode 2 needs no script. A code without an entry gives the kind's error text, so 7 in group 1
// becomes "異常", and most texts are padded with blanks to the width of their kind. The detail, 9
// here, is not a listed variant and does no harm. The result is 1 and the code stays unchanged.
TEST_F(SysSelSetTest, ConvertsCodesWithoutADialog) {
  struct Case {
    BYTE group, code;
    const char* text;
  } cases[] = {{1, 6, "令和"},       {1, 0, "    "},       {1, 7, "異常"},       {2, 3, "法人"},
               {2, 0, "    "},       {2, 4, "異常"},       {3, 1, "  画面  "},   {3, 3, "ファイル"},
               {3, 0, "        "},   {3, 6, "  異常  "},   {3, 4, "  異常  "},   {3, 5, "  異常  "},   {4, 4, "ＳＹＬＫ"},   {4, 5, "Excel   "},
               {4, 9, "  異常  "},   {5, 9, "Senior"},     {5, 0, "      "},     {5, 2, " 異常 "},
               {6, 3, "ＦＭ      "}, {6, 4, "２０１ＰＬ"}, {6, 0, "          "}, {6, 5, "   異常   "},
               {13, 2, "４捨５入"},  {13, 4, "  異常  "},  {16, 0, "異常"},       {16, 2, "和暦"},
               {17, 1, "西暦"},      {17, 3, "異常"}};
  for (const Case& c : cases) {
    BYTE code = c.code;
    char text[64] = "x";
    EXPECT_EQ(SysSelSet(m_owner, "c", 2, 0, c.group, 9, &code, text), 1);
    EXPECT_STREQ(text, c.text) << int(c.group) << "/" << int(c.code);
    EXPECT_EQ(code, c.code);
  }
}

// The box must be answered before the call can return. The result is still 1, so a caller cannot
// tell this from a conversion by the result alone.
TEST_F(SysSelSetTest, KindsWithoutConverterReportAndKeepTheText) {
  for (BYTE group : {0, 7, 12, 14, 15, 18}) {
    ScriptedInput input(InputScript().answer(pw::IDOK));
    BYTE code = 1;
    char text[16] = "keep";
    EXPECT_EQ(SysSelSet(m_owner, "c", 2, 0, group, 1, &code, text), 1);
    auto boxes = input.boxes_shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "SysSelSet() Cnt Error GroupCnt=" + std::to_string(group) + " DetailCnt=1");
    EXPECT_STREQ(text, "keep");
  }
}

// The mask comes back unchanged as the result, 88 or 16, and the text is left alone.
TEST_F(SysSelSetTest, OtherModesReturnTheMask) {
  BYTE code = 1;
  char text[8] = "keep";
  EXPECT_EQ(SysSelSet(m_owner, "c", 3, 88, 1, 0, &code, text), 88);
  EXPECT_EQ(SysSelSet(m_owner, "c", 0, 16, 1, 0, &code, text), 16);
  EXPECT_STREQ(text, "keep");
}

}  // namespace

namespace {

// The built-in controls draw nothing here, so the layout is drawn as a
// plan (each control's frame and text) for a person to look at.
void draw_plan(HWND dlg, const std::string& path) {
  namespace g = platform::gdi;
  RECT r{};
  pw::get_window_rect(dlg, &r);
  HDC dc = g::get_dc(dlg, r.right - r.left, r.bottom - r.top);
  g::rectangle(dc, 0, 0, r.right - r.left, r.bottom - r.top);
  for (HWND c : pw::child_windows(dlg)) {
    RECT cr{};
    pw::get_window_rect(c, &cr);
    // Window rectangles are in screen coordinates, but the plan is drawn relative to the dialog,
    // so each corner is converted first.
    POINT at{cr.left, cr.top};
    pw::screen_to_client(dlg, &at);
    g::rectangle(dc, at.x, at.y, at.x + (cr.right - cr.left), at.y + (cr.bottom - cr.top));
    std::string text = pw::get_window_text(c);
    g::text_out(dc, at.x + 4, at.y + 4, text.c_str(), static_cast<int>(text.size()));
    int n = static_cast<int>(pw::send_message(c, pw::LB_GETCOUNT, 0, 0));
    // Every child is asked for a row count, but rows are drawn only for a list box, whatever
    // another class may answer.
    for (int i = 0; i < n && pw::get_class_name(c) == pw::kListBoxClass; ++i) {
      char row[128] = {};
      pw::send_message(c, pw::LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      g::text_out(dc, at.x + 4, at.y + 2 + 16 * i, row, static_cast<int>(std::strlen(row)));
    }
  }
  // The drawing context is released before the window's picture is written.
  g::release_dc(dlg, dc);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  g::write_window_png(dlg, path);
}

TEST_F(SysSelSetTest, LayoutPlanForALook) {
  pw::set_dialog_base_units(8, 16);
  BYTE code = 2;
  char text[64] = "";
  InputScript s;
  // The plan is drawn in a step before Enter, while the dialog and its controls still exist.
  s.then("plan", [] { draw_plan(pw::get_parent(pw::find_control(1012)), "dialogs_out/sys_sel_set_kind1.png"); })
      .key(pw::VK_RETURN);
  pick(std::move(s), 1, 3, &code, text);
  EXPECT_TRUE(std::filesystem::exists("dialogs_out/sys_sel_set_kind1.png"));
}

}  // namespace
