// The desktop's drawing of the built-in controls: each control that can
// take the focus shows that it has it.
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/display/x11_paint.h"
#include "platform/gdi/gdi.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/window_picture.h"

namespace {

namespace win = platform::win;

// Compares pictures of a dialog's controls with and without the keyboard focus. The test builds
// one dialog and, for each control under test, moves the focus away, takes its pixels through
// control_pixels, gives it the focus and takes them again. Only the focus is changed between the
// two pictures, so the differing pixels are counted as the focus mark.
class FocusPaint : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so the dialog, which the test never destroys
  // itself, is left to this reset.
  void TearDown() override { win::reset_window_system(); }
};

// The pixels of the control `id` of `dlg` as the desktop draws them.
std::vector<uint32_t> control_pixels(HWND dlg, int id) {
  RECT w{};
  win::get_window_rect(dlg, &w);
  cairo_surface_t* s = testsupport::window_picture(dlg);
  RECT c{};
  win::get_window_rect(win::get_dlg_item(dlg, id), &c);
  std::vector<uint32_t> out;
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Screen coordinates become picture coordinates by subtracting the dialog's corner: with the
  // dialog's top at 50, a control at 80 to 100 gives rows 30 to 49. The stride counts bytes, so
  // the row is found before the cast to pixels; the mask drops the top byte, leaving colour alone
  // to compare.
  for (int y = c.top - w.top; y < c.bottom - w.top; ++y)
    for (int x = c.left - w.left; x < c.right - w.left; ++x)
      out.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFF);
  cairo_surface_destroy(s);
  return out;
}

TEST_F(FocusPaint, EveryControlThatTakesTheFocusShowsIt) {
  using win::DialogItem;
  win::DialogTemplate t;
  t.caption = "focus";
  t.style |= win::WS_VISIBLE;
  t.cx = 200;
  t.cy = 160;
  t.items = {
      DialogItem{.class_name = win::kButtonClass, .id = 1, .x = 4, .y = 4, .cx = 50, .cy = 14, .text = "OK",
                 .style = win::WS_TABSTOP | win::BS_DEFPUSHBUTTON},
      DialogItem{.class_name = win::kButtonClass, .id = 2, .x = 60, .y = 4, .cx = 50, .cy = 14, .text = "Cancel",
                 .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
      DialogItem{.class_name = win::kButtonClass, .id = 3, .x = 4, .y = 22, .cx = 80, .cy = 10, .text = "Radio",
                 .style = win::WS_TABSTOP | win::BS_AUTORADIOBUTTON},
      DialogItem{.class_name = win::kButtonClass, .id = 4, .x = 4, .y = 34, .cx = 80, .cy = 10, .text = "Check",
                 .style = win::WS_TABSTOP | win::BS_AUTOCHECKBOX},
      DialogItem{.class_name = win::kEditClass, .id = 5, .x = 4, .y = 46, .cx = 80, .cy = 12, .text = "text",
                 .style = win::WS_TABSTOP},
      DialogItem{.class_name = win::kComboBoxClass, .id = 6, .x = 4, .y = 62, .cx = 80, .cy = 50,
                 .style = win::WS_TABSTOP | win::CBS_DROPDOWNLIST},
      DialogItem{.class_name = win::kListBoxClass, .id = 7, .x = 100, .y = 22, .cx = 80, .cy = 40,
                 .style = win::WS_TABSTOP},
      DialogItem{.class_name = win::kButtonClass, .id = 8, .x = 100, .y = 70, .cx = 60, .cy = 14, .text = "Away",
                 .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
  };
  HWND dlg = win::create_dialog(t, 0, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
  ASSERT_NE(dlg, 0u);
  for (const char* item : {"one", "two"}) {
    win::send_dlg_item_message(dlg, 6, win::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    win::send_dlg_item_message(dlg, 7, win::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  win::send_dlg_item_message(dlg, 6, win::CB_SETCURSEL, 0, 0);
  win::send_dlg_item_message(dlg, 7, win::LB_SETCURSEL, 0, 0);
  // Stops before 8, the button that holds the focus for the "without" picture; a control added to
  // the template needs an id inside this range to be checked.
  for (int id = 1; id <= 7; ++id) {
    SCOPED_TRACE(win::get_class_name(win::get_dlg_item(dlg, id)) + " " + std::to_string(id));
    win::set_focus(win::get_dlg_item(dlg, 8));
    auto without = control_pixels(dlg, id);
    win::set_focus(win::get_dlg_item(dlg, id));
    // Had the focus not moved, both pictures would show the unfocused control and the count below
    // would blame the drawing.
    ASSERT_EQ(win::get_focus(), win::get_dlg_item(dlg, id));
    auto with = control_pixels(dlg, id);
    // The loop below indexes both vectors with one counter, so their lengths must agree.
    ASSERT_EQ(with.size(), without.size());
    size_t differ = 0;
    for (size_t i = 0; i < with.size(); ++i) differ += with[i] != without[i];
    // Ten differing pixels still fail, eleven pass. Being an EXPECT, a failure here lets the
    // remaining controls be checked.
    EXPECT_GT(differ, 10u);
  }
}

}  // namespace
