/*
 * Drives SelSet with scripted input on a simulated window system, since mode 1 opens a modal
 * picker that returns only when some input ends it. A test queues its steps, ScriptedInput feeds
 * them while SelSet runs, and look, queued before the closing key, copies the open dialog's state
 * into the fixture for the checks that follow. Mode 2 converts a code without a dialog, and modes
 * 0 and 3 leave the text as it was.
 */
#include "product/pickers/sel_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

class SelSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pcc = std::make_unique<PCC>();
    std::strcpy(m_pcc->MsgCaption, "R7714070");
    m_owner = testsupport::command_window(m_commands);
    pw::reset_beeps();
  }
  void TearDown() override { pw::reset_window_system(); }

  // Runs the picker (mode 1) to its end. The input object must exist before SelSet starts, and its
  // boxes are copied out before it goes out of scope.
  WORD pick(InputScript script, BYTE group, BYTE detail, BYTE* code, char* text, WORD mask = 0) {
    ScriptedInput input(std::move(script));
    WORD r = SelSet(m_pcc.get(), m_owner, 1, mask, group, detail, code, text);
    m_boxes = input.boxes_shown();
    return r;
  }

  // Queues a step without running it: the members are filled only when SelSet reaches the step
  // with the dialog still open, so it has to come before the closing key.
  InputScript& look(InputScript& s) {
    return s.then("look", [this] {
      HWND list = pw::find_control(1007);
      HWND dlg = pw::get_parent(list);
      m_title = pw::get_window_text(dlg);
      pw::get_window_rect(dlg, &m_rect);
      pw::get_window_rect(list, &m_list_rect);
      m_count = static_cast<int>(pw::send_message(list, pw::LB_GETCOUNT, 0, 0));
      m_selected = static_cast<int>(pw::send_message(list, pw::LB_GETCURSEL, 0, 0));
    });
  }

  std::unique_ptr<PCC> m_pcc;
  HWND m_owner = 0;
  std::vector<int> m_commands;
  std::vector<pw::MessageBoxRequest> m_boxes;
  std::string m_title;
  RECT m_rect{}, m_list_rect{};
  int m_count = -1, m_selected = -1;
};

TEST_F(SelSetTest, LongListScrollsAndPreselectsTheCode) {
  // With these base units a dialog unit is 2 pixels both ways, 8 / 4 across and 16 / 8 down. The
  // 25 rows of 8 units expected below are thus 200 units, or 400 pixels.
  pw::set_dialog_base_units(8, 16);
  BYTE code = 241;
  char text[32] = "";
  InputScript s;
  look(s).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 40, 0, &code, text), 1);
  EXPECT_EQ(m_title, "陸自 選択");
  EXPECT_EQ(m_count, 105);
  EXPECT_EQ(m_selected, 101);
  EXPECT_EQ(m_list_rect.bottom - m_list_rect.top, 25 * 8 * 2);  // 25 rows shown
  EXPECT_STREQ(text, "仮番号");
}

TEST_F(SelSetTest, WiderThanTheCommonPickerByThreeCharactersAndWiderButtons) {
  pw::set_dialog_base_units(8, 16);
  BYTE code = 1;
  char text[32] = "";
  InputScript s;
  look(s).key(pw::VK_RETURN);
  pick(std::move(s), 2, 0, &code, text);
  int vs = pw::get_system_metrics(pw::SM_CXVSCROLL), fx = pw::get_system_metrics(pw::SM_CXDLGFRAME);
  // The texts of kind 2 take 4 characters and 3 more make 7, at 4 units each: (28 + 48 + 12) * 2 =
  // 176 pixels before the scroll bar and the two frames.
  EXPECT_EQ(m_rect.right - m_rect.left, (4 * 7 + 48 + 12) * 2 + vs + 2 * fx);
}

TEST_F(SelSetTest, KeysAndEndings) {
  // With its mask bit set, a key or button ends the dialog and that bit is the result (64, 16 and
  // 8 here), with code left at 1. With mask 0 the function keys only send the owner its two
  // commands, and Escape ends the dialog.
  struct Case {
    WORD mask;
    std::function<void(InputScript&)> input;
    WORD result;
    BYTE code;
    std::vector<int> commands;
  } cases[] = {
      {0, [](InputScript& s) { s.key(pw::VK_NUMPAD0 + 1).key(pw::VK_RETURN); }, 2, 2, {}},
      {0, [](InputScript& s) { s.choose_item(1007, 0, true); }, 1, 1, {}},
      {64, [](InputScript& s) { s.click(1009); }, 64, 1, {}},
      {16, [](InputScript& s) { s.key(pw::VK_HOME); }, 16, 1, {}},
      {8, [](InputScript& s) { s.key(pw::VK_F12); }, 8, 1, {}},
      {0, [](InputScript& s) { s.key(pw::VK_F1).key(pw::VK_F2).key(pw::VK_F13).key(pw::VK_ESCAPE); }, 2, 1, {57670, 202}},
  };
  for (const Case& c : cases) {
    m_commands.clear();
    BYTE code = 1;
    char text[32] = "";
    InputScript s;
    c.input(s);
    EXPECT_EQ(pick(std::move(s), 2, 0, &code, text, c.mask), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(m_commands, c.commands);
  }
}

// 22/3 has neither picker nor converter, but only mode 1 reports it; mode 2 shows no box and still
// leaves the text alone.
TEST_F(SelSetTest, CountErrorsByModeAndVariant) {
  struct Case {
    BYTE mode, group, detail;
    bool error;
  } cases[] = {{2, 4, 0, true}, {1, 75, 0, true}, {1, 21, 4, true}, {2, 21, 4, true},
               {1, 22, 3, true}, {2, 22, 3, false}, {2, 0, 0, true}, {1, 86, 0, true}};
  for (const Case& c : cases) {
    BYTE code = 1;
    char text[32] = "keep";
    InputScript s;
    if (c.error) s.answer(pw::IDOK);
    if (c.mode == 1) s.key(pw::VK_RETURN).key(pw::VK_ESCAPE);
    ScriptedInput input(std::move(s));
    EXPECT_EQ(SelSet(m_pcc.get(), m_owner, c.mode, 0, c.group, c.detail, &code, text), c.mode == 1 ? 2 : 1);
    auto boxes = input.boxes_shown();
    ASSERT_EQ(boxes.size(), c.error ? 1u : 0u) << int(c.group);
    if (c.error) {
      EXPECT_EQ(boxes[0].text, "SelSet() Cnt Error GroupCnt=" + std::to_string(c.group) +
                                   " DetailCnt=" + std::to_string(c.detail));
      EXPECT_EQ(boxes[0].caption, "R7714070");
    }
    EXPECT_STREQ(text, "keep");
  }
}

TEST_F(SelSetTest, ConvertsAndOtherModesDoNothing) {
  BYTE code = 2;
  char text[32] = "";
  // Kind 62 gives the same text under detail 1 as under 0. It is 17 bytes long, so the caller's
  // buffer needs at least 18 with the NUL.
  EXPECT_EQ(SelSet(m_pcc.get(), m_owner, 2, 0, 62, 1, &code, text), 1);
  EXPECT_STREQ(text, "会員      (11308)");
  std::strcpy(text, "keep");
  EXPECT_EQ(SelSet(m_pcc.get(), m_owner, 0, 64, 1, 1, &code, text), 1);
  EXPECT_EQ(SelSet(m_pcc.get(), m_owner, 3, 64, 1, 1, &code, text), 1);
  EXPECT_STREQ(text, "keep");
}

}  // namespace
