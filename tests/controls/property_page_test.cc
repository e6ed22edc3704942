// The General pages: fields, lists and the exchange by property name.
#include "controls/factories.h"
#include "controls/property_page.h"
#include "olec_fixture.h"
#include "platform/com/server.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// Creates General pages through the COM server, points each at a live control on the form and
// compares the page's dialog fields with the control's properties. page_for makes the page and
// hands it the control, and activate then builds the dialog from the values the control has at
// that moment, so the tests set properties first. A choice made in a list is carried to the
// control by apply. Lists are addressed by position, which equals the property's value for Mode
// and Shift but not for ActFlag.
class PropertyPages : public OlecTest {
 protected:
  std::shared_ptr<com::PropertyPage> page_for(Kind kind, HWND control_window) {
    std::shared_ptr<com::ComObject> obj;
    EXPECT_EQ(com::create_instance(yorbolec::page_clsid(kind), &obj), com::S_OK);
    auto page = std::dynamic_pointer_cast<com::PropertyPage>(obj);
    // The aliasing shared_ptr points at the control's Dispatch but shares ownership of the control
    // itself, so the control lives as long as the page holds this object.
    page->set_objects({std::shared_ptr<com::Dispatch>(control(control_window), &com::dispatch_of(control_window))});
    return page;
  }
  static std::string entry(HWND dlg, int id, int index) {
    // CB_GETLBTEXT is given no buffer size, so an entry has to fit in 127 bytes and its
    // terminator.
    char buf[128] = {};
    win::send_dlg_item_message(dlg, id, win::CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
};

TEST_F(PropertyPages, ACmdInPageShowsTheFieldsTextUnderCaption) {
  HWND f = add(Kind::CmdIn, 6001);
  set(f, com::DISPID_TEXT, Variant::text("入力値"));
  set(f, d::Mode, Variant::i2(4));
  auto page = page_for(Kind::CmdIn, f);
  EXPECT_EQ(page->info().cy, 164);
  HWND dlg = page->activate(m_form);
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(win::get_dlg_item_text(dlg, 201), "入力値");
  EXPECT_EQ(win::get_dlg_item_text(dlg, 204), "2");
  EXPECT_EQ(win::send_dlg_item_message(dlg, 211, win::CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(win::send_dlg_item_message(dlg, 213, win::CB_GETCURSEL, 0, 0), 0);
  page->deactivate();
}

TEST_F(PropertyPages, DisplayPagesHaveNoInputFields) {
  HWND item = add(Kind::Item, 2001);
  set(item, com::DISPID_CAPTION, Variant::text("品番"));
  auto page = page_for(Kind::Item, item);
  EXPECT_EQ(page->info().cy, 90);
  EXPECT_EQ(page->info().title, "General");
  HWND dlg = page->activate(m_form);
  EXPECT_EQ(win::get_dlg_item_text(dlg, 201), "品番");
  // A zero handle means that the dialog has no such field.
  EXPECT_EQ(win::get_dlg_item(dlg, 208), 0u);
  EXPECT_EQ(entry(dlg, 203, 1), "1 - Raise(凸)");
  EXPECT_EQ(win::send_dlg_item_message(dlg, 203, win::CB_GETCURSEL, 0, 0), 1);
}

TEST_F(PropertyPages, ShiftListEndsWithKanaDbcsAndChoosingItSetsTen) {
  HWND f = add(Kind::Input, 3001);
  auto page = page_for(Kind::Input, f);
  HWND dlg = page->activate(m_form);
  LRESULT n = win::send_dlg_item_message(dlg, 212, win::CB_GETCOUNT, 0, 0);
  // Asserted, not just expected, because position 10 is read next and exists only if the list has
  // eleven entries.
  ASSERT_EQ(n, 11);
  EXPECT_EQ(entry(dlg, 212, 10), "10 - IMEOn_KA_DBCS(カナ 全角)");
  win::send_dlg_item_message(dlg, 212, win::CB_SETCURSEL, 10, 0);
  ASSERT_EQ(page->apply(), com::S_OK);
  EXPECT_EQ(get(f, d::Shift).as_i2(), 10);
}

TEST_F(PropertyPages, ActFlagListMapsPositionsToTheValuesItsEntriesName) {
  for (int pos = 0; pos < 5; ++pos) EXPECT_EQ(yorbolec::position_of_act_flag(yorbolec::act_flag_of_position(pos)), pos);
  // 64 can be stored in the property, yet no list entry stands for it, so it maps to -1.
  EXPECT_EQ(yorbolec::position_of_act_flag(64), -1);
  HWND f = add(Kind::Input, 3001);
  set(f, d::ActFlag, Variant::i2(8));
  auto page = page_for(Kind::Input, f);
  HWND dlg = page->activate(m_form);
  // Value 8 sits at position 3, and choosing position 4 below stores 16, so neither direction may
  // pass the number through unconverted.
  EXPECT_EQ(win::send_dlg_item_message(dlg, 213, win::CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(entry(dlg, 213, 3), "8 - PRVITEM(戻る)");
  win::send_dlg_item_message(dlg, 213, win::CB_SETCURSEL, 4, 0);
  page->apply();
  EXPECT_EQ(get(f, d::ActFlag).as_i2(), 16);
}

TEST_F(PropertyPages, ThePropertiesVerbOffersTheOwnColourAndFontPages) {
  HWND f = add(Kind::Output, 4001);
  auto c = control(f);
  EXPECT_EQ(c->property_pages()[1], com::guid("{0BE35201-8F91-11CE-9DE3-00AA004BB851}"));
  EXPECT_EQ(c->property_pages()[2], com::guid("{0BE35200-8F91-11CE-9DE3-00AA004BB851}"));
  // The input is scripted before the verb runs because the frame is modal: do_verb returns only
  // once the scripted Cancel has closed it.
  win::ScriptedInput input(win::InputScript()
                               .then("the frame lists three pages",
                                     [] {
                                       HWND frame = win::get_active_window();
                                       EXPECT_EQ(win::send_dlg_item_message(frame, 100, win::LB_GETCOUNT, 0, 0), 3);
                                     })
                               .click(win::IDCANCEL));
  EXPECT_EQ(c->do_verb(com::OLEIVERB_PROPERTIES, m_frame), com::S_OK);
}

}  // namespace
}  // namespace olectest
