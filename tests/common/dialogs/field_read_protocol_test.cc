// The field-read protocol end to end, as the field dialogs will run it:
// link the guide buttons, arm the field, focus it, wait with Waiting3 on
// the field's id while the host's sink takes OLECReturn; a click on a
// guide button becomes the key of the guide-button table.
#include "common/dialogs/olec_template.h"
#include "common/dialogs/olec_wrappers.h"
#include "common/util/runtime/message_pump.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

class FieldRead : public OlecTest {
 protected:
  void SetUp() override {
    OlecTest::SetUp();
    win::DialogTemplate t;
    t.style = win::WS_CHILD | win::WS_VISIBLE;
    t.cx = 300;
    t.cy = 80;
    auto st = olec::default_state(olec::OlecKind::Input);
    st.mode = 3;
    st.max_cnt_i = 6;
    st.clr_cnt = 6;
    t.items = {yorb32::olec_item(olec::OlecKind::Input, 3001, 4, 4, 80, 12, st),
               yorb32::olec_item(olec::OlecKind::Action, 7001, 4, 30, 40, 20),
               yorb32::olec_item(olec::OlecKind::Action, 7003, 50, 30, 40, 20),
               {.class_name = "Button", .id = 1, .x = 100, .y = 30, .cx = 40, .cy = 14, .text = "neutral"}};
    dlg = win::create_dialog(t, m_form, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
    ASSERT_NE(dlg, 0u);
    com::set_event_handler(dlg, [this](HWND, int id, com::DISPID e, const std::vector<com::Variant>& a) {
      if (id == 3001 && e == 1) {  // OLECReturn
        return_act_flag = static_cast<WORD>(a[0].as_i2());
        text = a[1].as_text();
        active_input_id = 0;
        win::set_focus(win::get_dlg_item(dlg, 1));
      }
      if (id >= 7001 && id <= 7010 && e == 1) {  // OLECClick of a guide button
        auto field = yorb32::CYorbOLECInput::FromDlgItem(dlg, 3001);
        // 7001 OK (F3), 7003 取消 (Esc).
        UINT vk = id == 7001 ? platform::win::VK_F3 : platform::win::VK_ESCAPE;
        WORD bit = id == 7001 ? 512 : 64;
        if (field.GetActFlag() & bit)
          win::post_message(field.GetSafeHwnd(), win::WM_KEYDOWN, vk, 0);
        else
          win::message_beep(0);
      }
    });
  }
  void read(WORD act_flag) {
    auto field = yorb32::CYorbOLECInput::FromDlgItem(dlg, 3001);
    auto ok = yorb32::CYorbOLECAction::FromDlgItem(dlg, 7001);
    auto cancel = yorb32::CYorbOLECAction::FromDlgItem(dlg, 7003);
    field.SetOkItemCtrl(&ok);
    field.SetCanItemCtrl(&cancel);
    field.SetActFlag(static_cast<int16_t>(act_flag));
    win::set_focus(field.GetSafeHwnd());
    active_input_id = 3001;
    Waiting3(&active_input_id);
  }
  HWND dlg = 0;
  WORD active_input_id = 0, return_act_flag = 0;
  std::string text;
};

TEST_F(FieldRead, TypedTextEndsWithEnter) {
  win::ScriptedInput input(win::InputScript().chars("ｱｲ12").key(platform::win::VK_RETURN));
  read(64);
  EXPECT_EQ(return_act_flag, 0);
  EXPECT_EQ(text, "ｱｲ12  ");
  EXPECT_EQ(win::get_focus(), win::get_dlg_item(dlg, 1));
}

TEST_F(FieldRead, AClickOnTheCancelButtonBecomesEsc) {
  std::string label;
  win::ScriptedInput input(win::InputScript()
                               .then("labels shown", [&] { label = win::get_window_text(win::get_dlg_item(dlg, 7003)); })
                               .click(7003));
  read(64);
  EXPECT_EQ(label, "取消");
  EXPECT_EQ(return_act_flag, 64);
  EXPECT_EQ(win::get_window_text(win::get_dlg_item(dlg, 7003)), "");
}

}  // namespace
}  // namespace olectest
