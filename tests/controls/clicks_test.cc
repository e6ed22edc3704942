// Clicks and double clicks of the controls, with the event ids and the
// numbers each reports.
#include "olec_fixture.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// Sends real mouse input to each kind of control and checks which events come out, in what order
// and with which number. The fixture collects the events in a shared list, which is cleared before
// every case, and they are complete only after the message queue has been pumped. A second test
// follows a caption change from the window message to the repaint.
TEST_F(OlecTest, ClickFlagDecidesAndEachControlReportsItsNumber) {
  struct Case {
    Kind kind;
    int click_flag;
    com::DISPID click_id, dbl_id;  // 0: not fired
    int number;
  };
  // Output, Input and CmdIn use other event ids than the rest. Cmd reports 5001, its control id,
  // although its id property is set to 31 like the others.
  const Case cases[] = {
      {Kind::Action, 1, 1, 2, 31}, {Kind::Action, 0, 0, 0, 0},   {Kind::Item, 2, 1, 2, 31},
      {Kind::Panel, 2, 1, 2, 31},  {Kind::Output, 1, 2, 1, 31},  {Kind::Cmd, 1, 1, 2, 5001},
      {Kind::Input, 1, 2, 3, 31},  {Kind::CmdIn, 2, 2, 3, 31},   {Kind::Input1, 0, 0, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(yorbolec::control_class(c.kind).name);
    events.clear();
    HWND h = add(c.kind, 5001, 60, 20);
    set(h, yorbolec::id_dispid(c.kind), Variant::i2(31));
    set(h, d::ClickFlag, Variant::i2(static_cast<int16_t>(c.click_flag)));
    win::inject_click(h, POINT{4, 4}, win::MouseButton::Left, true);
    win::pump_messages();
    std::vector<com::DISPID> fired;
    for (auto& e : events) {
      fired.push_back(e.id);
      EXPECT_EQ(e.args[0].as_i2(), c.number);
    }
    if (c.click_id == 0) {
      EXPECT_TRUE(fired.empty());
    } else {
      // Press, double click: click, click, double click.
      EXPECT_EQ(fired, (std::vector<com::DISPID>{c.click_id, c.dbl_id}));
    }
    // The next case adds its control under the same id 5001.
    win::destroy_window(h);
  }
}

TEST_F(OlecTest, SettingACaptionByWindowTextRepaintsTheButton) {
  HWND h = add(Kind::Action, 7001, 60, 40);
  win::update_window(h);
  int painted = win::paint_count(h);
  win::send_message(h, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>("終了"));
  EXPECT_EQ(get(h, com::DISPID_CAPTION).as_text(), "終了");
  // The message only marks the window as needing paint; the drawing itself happens in
  // update_window, so the count is compared after that.
  EXPECT_TRUE(win::needs_paint(h));
  win::update_window(h);
  EXPECT_GT(win::paint_count(h), painted);
  EXPECT_EQ(g::window_surface_size(h).cx, 60);
}

}  // namespace
}  // namespace olectest
