// DialogWindowSizeing and FormWindowSizeing at a few dialog base units.
#include "common/dialogs/dialog_rescaling.h"

#include "olec_fixture.h"
#include "platform/win/geometry.h"
#include "platform/win/system_metrics.h"
#include "shared/export.h"

// Each test sets the dialog base units, and sometimes the screen size, before it builds a host
// window with controls at known places, because the call under test works out its scale from them.
// It then calls one of these two functions once and reads back rectangles and bevel widths. Forms
// are expected to scale by separate horizontal and vertical factors, dialogs by one factor that
// also follows the screen width. The controls to treat are named by counts of ids from 2001 and
// 3001 up, or by a first and last id.
YORB_EXPORT void DialogWindowSizeing(HWND, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD);
YORB_EXPORT void FormWindowSizeing(HWND, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD);

namespace olectest {
namespace {

namespace d = yorbolec::dispid;

class Rescaling : public OlecTest {
 protected:
  void SetUp() override {
    OlecTest::SetUp();
    win::set_system_metric(win::SM_CXBORDER, 1);
    win::set_system_metric(win::SM_CXFRAME, 4);
  }
  // A window of `w` x `h` at (x, y) holding the given controls at 8-pixel
  // steps: form controls by kind, ordinary windows for kind -1.
  HWND host(int w, int h, std::vector<std::pair<int, int>> controls, bool popup = false) {
    // A popup has no parent, so its rectangle is on the screen; otherwise the host is a child of
    // the fixture's form.
    HWND wnd = win::create_window({.class_name = "Host",
                                   .style = win::WS_VISIBLE | (popup ? win::WS_POPUP : 0),
                                   .parent = popup ? 0 : m_form,
                                   .x = 16,
                                   .y = 32,
                                   .cx = w,
                                   .cy = h});
    // The control at index n spans 8 + 48n to 48 + 48n across and 16 to 32 down, so the order of
    // the list decides the positions the tests expect.
    int x = 8;
    for (auto [id, kind] : controls) {
      if (kind < 0)
        win::create_window({.class_name = "Button", .style = win::WS_VISIBLE, .parent = wnd, .id = id, .x = x, .y = 16,
                            .cx = 40, .cy = 16});
      else
        com::create_control(yorbolec::control_clsid(static_cast<Kind>(kind)), wnd, id, RECT{x, 16, x + 40, 32},
                            win::WS_VISIBLE);
      x += 48;
    }
    return wnd;
  }
  static RECT in_parent(HWND wnd) {
    RECT r{};
    win::get_window_rect(wnd, &r);
    // Both corners go from screen to parent coordinates, so the host's own place, or a move of it,
    // does not show in the result.
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    win::map_window_points(0, win::get_parent(wnd), p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};
  }
  static int bevel(HWND h) { return get(h, d::BevelWidth).as_i2(); }
};

// There is no tolerance: a shift of one pixel on any side counts as a change.
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Rescaling, FormAtTheReferenceUnitsChangesNothing) {
  win::set_dialog_base_units(10, 22);
  // At this width a bevel that was set would be 4, so the 2 expected below shows that bevels are
  // left alone too.
  HWND form = host(2035, 400, {{2001, int(Kind::Item)}, {3001, int(Kind::Input)}});
  HWND label = win::get_dlg_item(form, 2001);
  RECT before = in_parent(label);
  FormWindowSizeing(form, 0, 1, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(same(in_parent(label), before));
  EXPECT_EQ(bevel(label), 2);
}

TEST_F(Rescaling, FormScalesByTheBaseUnitsAndSetsBevelsFromItsWidth) {
  win::set_dialog_base_units(8, 16);
  HWND form = host(2035, 400, {{2001, int(Kind::Item)}, {3001, int(Kind::Input)}, {5001, int(Kind::Cmd)}});
  HWND label = win::get_dlg_item(form, 2001), cmd = win::get_dlg_item(form, 5001);
  RECT cmd_before = in_parent(cmd);
  // The eighth argument counts the control at 5001, which must still stay where it is.
  FormWindowSizeing(form, 0, 1, 1, 0, 0, 0, 1, 0, 0);
  RECT r = in_parent(label);
  // 8 x 1.25 = 10, 16 x 1.375 = 22, 48 x 1.25 = 60, 32 x 1.375 = 44.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 44);
  EXPECT_EQ(bevel(label), 4);  // (2035 + 1) / 1018 x 2
  EXPECT_EQ(bevel(win::get_dlg_item(form, 3001)), 4);
  // The prompt strips belong to dialogs only.
  EXPECT_TRUE(same(in_parent(cmd), cmd_before));
  EXPECT_EQ(bevel(cmd), 2);
}

TEST_F(Rescaling, DialogOnA1024DesktopAtBaseUnit10StaysAsItIs) {
  // The factor is 1018 / 1018 / 10 x 10 = 1. The vertical unit is not the form's 22, yet nothing
  // may change, as a dialog scales by the horizontal unit alone.
  win::set_dialog_base_units(10, 20);
  HWND dlg = host(300, 200, {{2001, int(Kind::Item)}}, true);
  RECT before{};
  win::get_window_rect(dlg, &before);
  DialogWindowSizeing(dlg, 0, 1, 0, 0, 0, 0, 0, 0, 0);
  RECT after{};
  win::get_window_rect(dlg, &after);
  EXPECT_TRUE(same(before, after));
}

TEST_F(Rescaling, LoginCallAlsoMovesButton1010AndSetsBevelsOfTheCountedGroupsOnly) {
  win::set_dialog_base_units(8, 16);
  HWND dlg = host(400, 200,
                  {{2001, int(Kind::Item)}, {2002, int(Kind::Item)}, {3001, int(Kind::Input)}, {3002, int(Kind::Input)},
                   {1010, -1}, {1018, int(Kind::Output)}},
                  true);
  RECT before{};
  win::get_window_rect(dlg, &before);
  DialogWindowSizeing(dlg, 0, 2, 2, 0, 0, 0, 0, 0, 0);
  RECT after{};
  win::get_window_rect(dlg, &after);
  // s = (1018 / 1018) / 8 x 10 = 1.25 for the window and every control.
  EXPECT_EQ(after.right - after.left, 500);
  // The button is fifth in the list: 8 + 4 x 48 = 200, and 200 x 5 / 4 = 250.
  EXPECT_EQ(in_parent(win::get_dlg_item(dlg, 1010)).left, static_cast<LONG>(8 + 4 * 48) * 5 / 4);
  EXPECT_EQ(bevel(win::get_dlg_item(dlg, 2002)), 2);
  // Not counted: not moved, no bevel width set.
  RECT out = in_parent(win::get_dlg_item(dlg, 1018));
  // Scaled, it would be at 310 instead of 248.
  EXPECT_EQ(out.left, 8 + 5 * 48);
}

TEST_F(Rescaling, CalendarRangeIsMovedButGetsNoBevel) {
  win::set_dialog_base_units(8, 16);
  win::set_screen_size(1280, 1024);
  HWND dlg = host(400, 200, {{2001, int(Kind::Item)}, {1018, int(Kind::Output)}, {1019, -1}}, true);
  DialogWindowSizeing(dlg, 0, 1, 0, 0, 1018, 1020, 0, 0, 0);
  // D = 1280 - 6 = 1274, d = 1.2515, s = 1.5644; bevel = 2.503 -> 2.
  EXPECT_EQ(in_parent(win::get_dlg_item(dlg, 1018)).left, static_cast<LONG>((8 + 48) * (1274.0f / 1018.0f / 8 * 10)));
  EXPECT_EQ(bevel(win::get_dlg_item(dlg, 2001)), 2);
  EXPECT_EQ(bevel(win::get_dlg_item(dlg, 1018)), 2);  // the default, untouched
  // At 1280 a bevel that was set and the default are both 2, so a wider screen is needed to tell
  // them apart.
  win::set_screen_size(1600, 1200);
  HWND big = host(400, 200, {{2001, int(Kind::Item)}, {1018, int(Kind::Output)}}, true);
  DialogWindowSizeing(big, 0, 1, 0, 0, 1018, 1020, 0, 0, 0);
  // d = 1594 / 1018 = 1.566: bevel 3 on the label, none on the range.
  EXPECT_EQ(bevel(win::get_dlg_item(big, 2001)), 3);
  EXPECT_EQ(bevel(win::get_dlg_item(big, 1018)), 2);
}

}  // namespace
}  // namespace olectest
