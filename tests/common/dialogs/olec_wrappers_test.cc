// The wrapper classes driving real controls.
#include "common/dialogs/olec_wrappers.h"

#include "olec_fixture.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// Gives each test a child dialog holding one control of five kinds, and records what those
// controls report in the inherited event list.
class Wrappers : public OlecTest {
 protected:
  HWND dialog() {
    win::DialogTemplate t;
    t.style = win::WS_CHILD | win::WS_VISIBLE;
    t.cx = 300;
    t.cy = 100;
    // The class id, formatted as text, serves as the window class name, which is how the dialog
    // manager knows which control to create.
    auto item = [](Kind k, int id, int x) {
      return win::DialogItem{.class_name = com::format_guid(yorbolec::control_clsid(k)), .id = id, .x = x, .y = 4,
                             .cx = 40, .cy = 12};
    };
    t.items = {item(Kind::Item, 2001, 4), item(Kind::Input, 3001, 50), item(Kind::Action, 7001, 100),
               item(Kind::CmdIn, 6001, 150), item(Kind::Output, 4001, 200)};
    HWND dlg = win::create_dialog(t, m_form, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
    // The handler is installed on the dialog, not on the single controls. It stores the control
    // id, the event and its arguments, so a test can check them after the input has run.
    com::set_event_handler(dlg, [this](HWND, int id, com::DISPID e, const std::vector<com::Variant>& args) {
      events.push_back({id, e, args});
    });
    return dlg;
  }
};

// A label's id is read back under number 6, written as a literal. On the field the two setters
// must stay apart: 7 goes to the count and leaves the field's own id at 0, until SetID(9) changes
// it.
TEST_F(Wrappers, SetIdOnALabelAndSetMaxCntIOnAFieldAreTheSameCallShape) {
  HWND dlg = dialog();
  auto label = yorb32::CYorbOLECItem::FromDlgItem(dlg, 2001);
  auto input = yorb32::CYorbOLECInput::FromDlgItem(dlg, 3001);
  label.SetID(5);
  input.SetMaxCntI(7);
  EXPECT_EQ(get(label.GetSafeHwnd(), 6).as_i2(), 5);
  EXPECT_EQ(get(input.GetSafeHwnd(), d::MaxCntI).as_i2(), 7);
  EXPECT_EQ(get(input.GetSafeHwnd(), d::InputID).as_i2(), 0);
  input.SetID(9);
  EXPECT_EQ(get(input.GetSafeHwnd(), d::InputID).as_i2(), 9);
}

TEST_F(Wrappers, EveryPropertyMethodReachesItsControl) {
  HWND dlg = dialog();
  auto cmdin = yorb32::CYorbOLECCmdIn::FromDlgItem(dlg, 6001);
  auto button = yorb32::CYorbOLECAction::FromDlgItem(dlg, 7001);
  auto out = yorb32::CYorbOLECOutput::FromDlgItem(dlg, 4001);
  cmdin.SetMaxCntD(2);
  cmdin.SetClrCnt(8);
  cmdin.SetMode(3);
  cmdin.SetShift(2);
  cmdin.SetText("ABC");
  cmdin.SetBevelWidth(3);
  cmdin.SetAlignment(7);
  cmdin.SetForeColor(0x00112233);
  cmdin.SetBackColor(0x00445566);
  // The link takes the wrapper's address but reads back as the button's window handle.
  cmdin.SetOkItemCtrl(&button);
  // The 512 set here returns as the first argument of the event that F3 raises, and that key also
  // empties the button's caption.
  cmdin.SetActFlag(512);
  EXPECT_EQ(cmdin.GetActFlag(), 512);
  EXPECT_EQ(cmdin.GetBackColor(), 0x00445566u);
  EXPECT_EQ(cmdin.GetText(), "ABC");
  EXPECT_EQ(get(cmdin.GetSafeHwnd(), d::OkItemCtrl).as_window(), button.GetSafeHwnd());
  EXPECT_EQ(get(cmdin.GetSafeHwnd(), d::ClrCnt).as_i2(), 8);
  EXPECT_EQ(get(cmdin.GetSafeHwnd(), com::DISPID_FORECOLOR).as_color(), 0x00112233u);
  // Linked, armed and focused, the field writes its label into the button.
  win::set_focus(cmdin.GetSafeHwnd());
  EXPECT_EQ(button.GetCaption(), "ＯＫ");
  key(platform::win::VK_F3);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].args[0].as_i2(), 512);
  EXPECT_EQ(button.GetCaption(), "");
  // A null wrapper undoes the link, which then reads back as window 0.
  cmdin.SetOkItemCtrl(nullptr);
  EXPECT_EQ(get(cmdin.GetSafeHwnd(), d::OkItemCtrl).as_window(), 0u);
  out.SetCaption("1,234");
  EXPECT_EQ(out.GetCaption(), "1,234");
}

// Wrapping never throws here, neither for a label nor for an id that no control has. The error
// comes from the first property call, so a caller must expect it there.
TEST_F(Wrappers, ACallOnAWindowOfAnotherKindFailsWithTheDispatchError) {
  HWND dlg = dialog();
  auto wrong = yorb32::CYorbOLECInput::FromDlgItem(dlg, 2001);  // a label
  EXPECT_THROW(wrong.SetMaxCntD(1), com::DispatchError);
  auto none = yorb32::CYorbOLECInput::FromDlgItem(dlg, 9999);
  EXPECT_THROW(none.SetText("x"), com::DispatchError);
}

// A wrapper from CreateObject has no window until Create is called on it. Both controls made here
// are children of the form, under the ids passed in.
TEST_F(Wrappers, CreateMakesTheControlByClassIdAndDynamicCreationGivesAnUnattachedWrapper) {
  auto panel = yorb32::CYorbOLECPanel::CreateObject();
  EXPECT_EQ(panel->GetSafeHwnd(), 0u);
  EXPECT_STREQ(panel->GetRuntimeClass(), "CYorbOLECPanel");
  ASSERT_TRUE(panel->Create("", win::WS_VISIBLE, RECT{0, 0, 100, 20}, m_form, 9001));
  EXPECT_EQ(win::get_dlg_ctrl_id(panel->GetSafeHwnd()), 9001);
  EXPECT_EQ(panel->GetClickFlag(), 2);
  yorb32::CYorbOLECCmd cmd;
  ASSERT_TRUE(cmd.Create("", win::WS_VISIBLE, RECT{0, 30, 100, 50}, m_form, 5001));
  cmd.SetClickFlag(1);
  win::inject_click(cmd.GetSafeHwnd(), POINT{3, 3});
  // The injected click is handled while messages are pumped, so the event list is read after this.
  win::pump_messages();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().args[0].as_i2(), 5001);  // Cmd reports its control id
}

}  // namespace
}  // namespace olectest
