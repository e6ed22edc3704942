// The form and the function-key bar: the first update, the layout of the
// bar, the guide buttons turned into keys for the waiting field, and the
// return of a field.
#include "app/guide_buttons.h"
#include "app/main_frame.h"
#include "common/dialogs/olec_wrappers.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/keys.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

namespace win = platform::win;
using namespace app4070;
using namespace yorb32;

// The control ids of the form and of the function-key bar.
enum : int { kLabel = 2001, kField = 3001, kPrompt = 5001, kCommandField = 6001, kGuide1 = 7001, kGuide10 = 7010 };

class FormTest : public AppTest {
 protected:
  // The bar and the form are reached through `frame`, which is null until start() has run, so a
  // test calls start() before it uses these helpers.
  HWND bar() { return frame->command_bar().hwnd(); }
  HWND form() { return frame->form().hwnd(); }
  // Gives a control's rectangle in the bar's client coordinates. Only the top left corner is
  // converted; the size is taken from the screen rectangle and added back. With the bar's client
  // area starting at x 20, a control at 100 to 150 on the screen comes out as 80 to 130.
  RECT rect_in_bar(int id) {
    RECT r{};
    win::get_window_rect(win::get_dlg_item(bar(), id), &r);
    POINT tl{r.left, r.top};
    win::screen_to_client(bar(), &tl);
    return RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
  }
  // The key-down messages queued for a window.
  std::vector<WPARAM> keys_for(HWND w) {
    // PM_REMOVE takes the messages off the queue, so a second call returns only the keys posted
    // since the first. The guide test relies on this between its clicks.
    std::vector<WPARAM> out;
    win::MSG m;
    while (win::peek_message(&m, w, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE)) out.push_back(m.wParam);
    return out;
  }
};

// Checks the state straight after start(), before any screen has been shown: nothing here sets a
// caption, a colour or an id by hand.
TEST_F(FormTest, FirstUpdateEmptiesHidesColoursAndNumbersTheControls) {
  start();
  auto label = CYorbOLECItem::FromDlgItem(form(), kLabel);
  auto field = CYorbOLECInput::FromDlgItem(form(), kField);
  auto prompt = CYorbOLECCmd::FromDlgItem(bar(), kPrompt);
  auto command = CYorbOLECCmdIn::FromDlgItem(bar(), kCommandField);
  EXPECT_FALSE(win::is_window_visible(label.GetSafeHwnd()));
  EXPECT_FALSE(win::is_window_visible(field.GetSafeHwnd()));
  EXPECT_EQ(prompt.GetCaption(), "");
  EXPECT_EQ(command.GetText(), "");
  // The expected colours are entries of the PALETTE that SetUp wrote. Each kind of control has its
  // own pair of indices, such as 3 and 12 for the label or 9 and 17 for the guides, so a change in
  // the order of the table shows up here.
  EXPECT_EQ(label.GetForeColor(), kColors[3]);
  EXPECT_EQ(label.GetBackColor(), kColors[12]);
  EXPECT_EQ(field.GetForeColor(), kColors[4]);
  EXPECT_EQ(field.GetBackColor(), kColors[13]);
  EXPECT_EQ(prompt.GetForeColor(), kColors[6]);
  EXPECT_EQ(prompt.GetBackColor(), kColors[15]);
  EXPECT_EQ(command.GetForeColor(), kColors[7]);
  EXPECT_EQ(command.GetBackColor(), kColors[16]);
  EXPECT_EQ(label.GetID(), kLabel);
  EXPECT_EQ(field.GetID(), kField);
  EXPECT_EQ(prompt.GetID(), kPrompt);
  EXPECT_EQ(command.GetID(), kCommandField);
  for (int id = kGuide1; id <= kGuide10; ++id) {
    auto guide = CYorbOLECAction::FromDlgItem(bar(), id);
    EXPECT_EQ(guide.GetCaption(), "") << id;
    EXPECT_EQ(guide.GetID(), id);
    EXPECT_EQ(guide.GetForeColor(), kColors[9]);
    EXPECT_EQ(guide.GetBackColor(), kColors[17]);
  }
  EXPECT_EQ(frame->form().PageCount, 0);
  EXPECT_EQ(pcc->Print.PrintMode, 0);
  RECT client{}, strip{};
  win::get_client_rect(form(), &client);
  win::get_client_rect(prompt.GetSafeHwnd(), &strip);
  // The scroll area is the form's client area less the height of the prompt strip: a client height
  // of 600 with a prompt of 20 would give 580. The width is not reduced.
  EXPECT_EQ(frame->form().scroll_size().cx, client.right);
  EXPECT_EQ(frame->form().scroll_size().cy, client.bottom - strip.bottom);
}

TEST_F(FormTest, GuidesSitRightAlignedTwoPixelsApartAndThePromptFillsTheRest) {
  // Must come before start(), because the controls are created and laid out there with the units
  // in force at that moment.
  win::set_dialog_base_units(8, 16);
  start();
  RECT client{};
  win::get_client_rect(frame->hwnd(), &client);
  EXPECT_EQ(rect_in_bar(kGuide10).right, client.right);
  // The right edge of a RECT is exclusive, so right + 2 == next left means two free pixels: a
  // guide ending at 100 is followed by one starting at 102. The command field continues this chain
  // on the left, while the prompt touches it without a gap.
  for (int id = kGuide1; id < kGuide10; ++id) EXPECT_EQ(rect_in_bar(id).right + 2, rect_in_bar(id + 1).left) << id;
  EXPECT_EQ(rect_in_bar(kCommandField).right + 2, rect_in_bar(kGuide1).left);
  EXPECT_EQ(rect_in_bar(kPrompt).left, 0);
  EXPECT_EQ(rect_in_bar(kPrompt).right, rect_in_bar(kCommandField).left);
}

TEST_F(FormTest, AGuidePostsItsKeyOnlyWhenTheWaitingFieldTakesItsBit) {
  start();
  HWND field = win::get_dlg_item(bar(), kCommandField);
  // The flag decides which guides the field accepts. With 16 alone, 7006 posts its key and the
  // other nine guides must be refused.
  CYorbOLECCmdIn::FromDlgItem(bar(), kCommandField).SetActFlag(16);  // ENDING only
  frame->form().ActiveInputId = kCommandField;
  frame->command_bar().OnOLECClick(7006);
  EXPECT_EQ(keys_for(field), std::vector<WPARAM>{win::VK_HOME});
  // The count starts afresh here, so the nine beeps below are exactly the ten guides less 7006.
  win::reset_beeps();
  for (int id = kGuide1; id <= kGuide10; ++id)
    if (id != 7006) frame->command_bar().OnOLECClick(id);
  EXPECT_TRUE(keys_for(field).empty());
  EXPECT_EQ(win::beeps().size(), 9u);

  // Flags combine by OR: with these two set, both 7008 and 7009 get through, and their keys are
  // queued in the order of the clicks.
  CYorbOLECCmdIn::FromDlgItem(bar(), kCommandField).SetActFlag(2048 | 4096);
  frame->command_bar().OnOLECClick(7008);
  frame->command_bar().OnOLECClick(7009);
  EXPECT_EQ(keys_for(field), (std::vector<WPARAM>{win::VK_F7, win::VK_F8}));

  // Nothing waits: every guide only beeps.
  frame->form().ActiveInputId = 0;
  win::reset_beeps();
  frame->command_bar().OnOLECClick(7008);
  EXPECT_EQ(win::beeps().size(), 1u);
  // An id outside the table.
  boxes->script().push(win::IDOK);
  // ActiveInputId is still 0 here, yet the answer is a box: an id without a table entry is
  // reported even when no field waits. The single box also proves that none of the earlier clicks
  // showed one.
  frame->command_bar().OnOLECClick(7011);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].caption, "CCommandbar");
  EXPECT_EQ(boxes->shown()[0].text, "OnOLECClick() Fault");
}

TEST_F(FormTest, GuideTableMatchesTheKeysTheFieldsMap) {
  const std::pair<int, UINT> keys[] = {{7001, win::VK_F3},  {7002, win::VK_F4},    {7003, win::VK_ESCAPE},
                                       {7004, win::VK_END}, {7005, win::VK_F12},   {7006, win::VK_HOME},
                                       {7007, win::VK_PRIOR}, {7008, win::VK_F7}, {7009, win::VK_F8},
                                       {7010, win::VK_NEXT}};
  for (auto [id, key] : keys) EXPECT_EQ(guide_button(id)->key, key) << id;
  // 7000 and 7011 are the ids just below and just above the table, and the lookup must come back
  // empty for both.
  EXPECT_FALSE(guide_button(7000));
  EXPECT_FALSE(guide_button(7011));
}

TEST_F(FormTest, CommittingTheBarsFieldEndsTheWaitAndFocusesThePrompt) {
  start();
  frame->form().ActiveInputId = kCommandField;
  // Called directly in place of a real return from the control. The three arguments can be
  // followed to their places: the flag to ReturnActFlag, the text to WorkBuf and the window to the
  // focus. Setting ActiveInputId to 0 is what ends the wait.
  frame->form().OnOLECReturn(16, "123", win::get_dlg_item(bar(), kPrompt));
  EXPECT_EQ(frame->form().ActiveInputId, 0);
  EXPECT_EQ(pcc->ReturnActFlag, 16);
  EXPECT_STREQ(pcc->WorkBuf, "123");
  EXPECT_EQ(win::get_focus(), win::get_dlg_item(bar(), kPrompt));
}

TEST_F(FormTest, TheWaitingFieldGetsAFreshFocusWhenTheFormIsActivated) {
  start();
  HWND field = win::get_dlg_item(bar(), kCommandField);
  CYorbOLECCmdIn::FromDlgItem(bar(), kCommandField).SetActFlag(16);  // armed, as the program does
  frame->form().ActiveInputId = kCommandField;
  // The focus is first parked on the frame, so that the check below can only succeed if OnSetFocus
  // moved it to the waiting field.
  win::set_focus(frame->hwnd());
  frame->form().OnSetFocus();
  EXPECT_EQ(win::get_focus(), field) << win::get_dlg_ctrl_id(win::get_focus()) << " " << win::get_class_name(win::get_focus());
}

}  // namespace
}  // namespace apptest
