// Template items written by the hosts load into the real controls.
#include "common/dialogs/olec_template.h"

#include "controls/factories.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

namespace d = yorbolec::dispid;

// The loop casts one number to both enums, so it holds only while the two number their kinds 0 to
// 7 in the same order. Each round compares the stream of a freshly initialised control with the
// bytes built from the default state, byte for byte.
TEST(OlecState, DefaultsAndStreamAreTheControlsOwn) {
  for (int k = 0; k < 8; ++k) {
    auto kind = static_cast<Kind>(k);
    SCOPED_TRACE(yorbolec::control_class(kind).name);
    EXPECT_EQ(olec::class_id(static_cast<olec::OlecKind>(k)), yorbolec::control_clsid(kind));
    auto c = yorbolec::make_control(kind);
    c->init_new();
    com::ByteStream saved;
    c->save(saved);
    EXPECT_EQ(saved.bytes(), olec::persisted(static_cast<olec::OlecKind>(k), olec::default_state(static_cast<olec::OlecKind>(k))));
  }
}

// Values put in the state must come back through the live control's properties. The activation
// flag differs: 64 is readable afterwards, yet setting focus leaves the focus elsewhere.
TEST_F(OlecTest, TemplateItemsCarryTheInitialState) {
  auto st = olec::default_state(olec::OlecKind::Input);
  st.text = "ABC";
  st.mode = 3;
  st.max_cnt_i = 8;
  st.clr_cnt = 8;
  st.back_color = 0x00FFFFFF;
  st.border_type = 1;
  st.act_flag = 64;  // stored, not armed: only setting it arms
  win::DialogTemplate t;
  t.style = win::WS_CHILD | win::WS_VISIBLE;
  t.cx = 200;
  t.cy = 60;
  // The field takes a whole state, while the label is given just its caption.
  t.items = {yorb32::olec_item(olec::OlecKind::Input, 3001, 4, 4, 80, 12, st),
             yorb32::olec_item(olec::OlecKind::Item, 2001, 4, 20, 80, 12, "品番")};
  HWND dlg = win::create_dialog(t, m_form, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
  ASSERT_NE(dlg, 0u);
  HWND f = win::get_dlg_item(dlg, 3001);
  EXPECT_EQ(get(f, com::DISPID_TEXT).as_text(), "ABC");
  EXPECT_EQ(get(f, d::Mode).as_i2(), 3);
  EXPECT_EQ(get(f, d::MaxCntI).as_i2(), 8);
  EXPECT_EQ(get(f, d::BorderType).as_i2(), 1);
  EXPECT_EQ(get(f, d::ActFlag).as_i2(), 64);
  EXPECT_EQ(get(f, com::DISPID_BACKCOLOR).as_color(), 0x00FFFFFFu);
  win::set_focus(f);
  EXPECT_NE(win::get_focus(), f);  // not armed by its template
  EXPECT_EQ(get(win::get_dlg_item(dlg, 2001), com::DISPID_CAPTION).as_text(), "品番");
  // Nothing here sets an alignment, so the 4 comes with an item built from a caption alone.
  EXPECT_EQ(get(win::get_dlg_item(dlg, 2001), d::Alignment).as_i2(), 4);
}

}  // namespace
}  // namespace olectest
