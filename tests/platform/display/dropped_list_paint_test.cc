// The desktop draws a dropped combo box list (which has no window of its
// own) over the dialog: below the box, or above it where the dialog has no
// room below; every item a row, the chosen one marked.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/display/x11_paint.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/window_picture.h"

namespace {

namespace win = platform::win;

class DroppedListPaint : public ::testing::Test {
 protected:
  void TearDown() override { win::reset_window_system(); }
};

// The whole dialog as the desktop draws it, as rows of 0xRRGGBB.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

Picture compose(HWND dlg) {
  cairo_surface_t* s = testsupport::window_picture(dlg);
  Picture p{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), {}};
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      p.px.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFF);
  cairo_surface_destroy(s);
  return p;
}

bool dark(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200; }
bool white(uint32_t c) { return c == 0xFFFFFF; }
bool light(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 450; }
// The highlight of a chosen row: a deep blue.
bool marked(uint32_t c) { return (c & 0xFF) >= 0x60 && ((c >> 16) & 0xFF) < 0x30 && ((c >> 8) & 0xFF) < 0x30; }

template <class P>
int count(const Picture& p, int x0, int y0, int x1, int y1, P pred) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) n += pred(p.at(x, y)) ? 1 : 0;
  return n;
}

struct Case {
  const char* name;
  int combo_y;  // dialog units
  bool below;   // where the list is expected
};

TEST_F(DroppedListPaint, TheDroppedListShowsEveryChoiceOverTheDialog) {
  const Case cases[] = {{"room below", 4, true}, {"no room below", 120, false}};
  const char* items[] = {"one", "two", "three", "four", "five"};
  constexpr int kChosen = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    using win::DialogItem;
    win::DialogTemplate t;
    t.caption = "list";
    t.style |= win::WS_VISIBLE;
    t.cx = 160;
    t.cy = 140;
    // A button where the list drops: the list lies over it.
    t.items = {
        DialogItem{.class_name = win::kComboBoxClass, .id = 6, .x = 4, .y = c.combo_y, .cx = 80, .cy = 90,
                   .style = win::WS_TABSTOP | win::CBS_DROPDOWNLIST},
        DialogItem{.class_name = win::kButtonClass, .id = 8, .x = 4, .y = c.combo_y + (c.below ? 20 : -40),
                   .cx = 80, .cy = 14, .text = "Away", .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
    };
    HWND dlg =
        win::create_dialog(t, 0, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
    ASSERT_NE(dlg, 0u);
    HWND combo = win::get_dlg_item(dlg, 6);
    for (const char* item : items) win::send_message(combo, win::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    win::send_message(combo, win::CB_SETCURSEL, kChosen, 0);
    RECT d{}, b{};
    win::get_window_rect(dlg, &d);
    win::get_window_rect(combo, &b);
    // The list's place: five rows of the box's item height and a border.
    int row = static_cast<int>(win::send_message(combo, win::CB_GETITEMHEIGHT, 0, 0));
    int left = b.left - d.left, right = b.right - d.left;
    int top = c.below ? b.bottom - d.top : b.top - d.top - (5 * row + 2);
    int bottom = top + 5 * row + 2;
    ASSERT_GE(top, 0);
    ASSERT_LE(bottom, d.bottom - d.top);

    Picture closed = compose(dlg);
    EXPECT_LT(count(closed, left + 2, top + 2, right - 2, bottom - 2, white), (right - left) * (bottom - top) / 4)
        << "the dialog is white where the list will drop";
    win::send_message(combo, win::CB_SHOWDROPDOWN, 1, 0);
    ASSERT_TRUE(win::send_message(combo, win::CB_GETDROPPEDSTATE, 0, 0));
    Picture open = compose(dlg);
    // Row by row: the chosen one marked with light text, the others dark
    // text on white.
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(items[i]);
      int y0 = top + 1 + i * row, y1 = y0 + row;
      int area = (right - left - 4) * (row - 2);
      if (i == kChosen) {
        EXPECT_GT(count(open, left + 2, y0 + 1, right - 2, y1 - 1, marked), area / 2) << "not marked";
        EXPECT_GT(count(open, left + 2, y0 + 1, right - 2, y1 - 1, light), 10) << "no text";
      } else {
        EXPECT_GT(count(open, left + 2, y0 + 1, right - 2, y1 - 1, white), area / 2) << "not on white";
        EXPECT_GT(count(open, left + 2, y0 + 1, right - 2, y1 - 1, dark), 10) << "no text";
        EXPECT_EQ(count(open, left + 2, y0 + 1, right - 2, y1 - 1, marked), 0) << "marked";
      }
    }
    // Closed again, the dialog shows as before.
    win::send_message(combo, win::CB_SHOWDROPDOWN, 0, 0);
    EXPECT_EQ(compose(dlg).px, closed.px);
    win::destroy_window(dlg);
  }
}

}  // namespace
