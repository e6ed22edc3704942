// Labels and boxes as the desktop draws them, composed on image surfaces
// and kept in display_out/ for a person to look at: a label wider than
// its place is drawn smaller and whole, clear of the edges ("小(Ａ６)" and
// "大(Ａ４)" on 40-unit radio buttons, closing parenthesis and all, "キャンセル" on a 40-unit push button), and a
// box of 3,000 kanji fits the screen with its button on it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/display/x11_paint.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"
#include "tests/support/window_picture.h"

namespace {

namespace win = platform::win;

class LabelFitPaint : public ::testing::Test {
 protected:
  void TearDown() override { win::reset_window_system(); }
};

// The top-level window as the desktop draws it, kept as a PNG.
cairo_surface_t* picture(HWND top, const char* png) {
  testsupport::write_window_png(top, std::string("display_out/") + png);
  return testsupport::window_picture(top);
}

// The columns of dark pixels (text) inside a control, relative to it.
struct Ink {
  int left = 1 << 20, right = -1;
};
Ink ink_in(cairo_surface_t* s, HWND top, HWND control, int from_x) {
  RECT w{}, c{};
  win::get_window_rect(top, &w);
  win::get_window_rect(control, &c);
  Ink ink;
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Clear of the button's own edges (two pixels each side).
  for (int y = c.top - w.top + 3; y < c.bottom - w.top - 3; ++y)
    for (int x = c.left - w.left + from_x; x < c.right - w.left - 2; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
      int lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
      if (lum >= 90) continue;
      ink.left = std::min(ink.left, x - (c.left - w.left));
      ink.right = std::max(ink.right, x - (c.left - w.left));
    }
  return ink;
}

// The last glyph a control's label shows: the columns of its last run of
// ink (after a column with none) and how tall that ink stands.
struct Glyph {
  int width = 0, height = 0;
};
Glyph last_glyph(cairo_surface_t* s, HWND top, HWND control, int from_x) {
  RECT w{}, c{};
  win::get_window_rect(top, &w);
  win::get_window_rect(control, &c);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  auto dark = [&](int x, int y) {
    uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
    return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10 < 90;
  };
  const int x0 = c.left - w.left + from_x, x1 = c.right - w.left - 1;
  const int y0 = c.top - w.top + 1, y1 = c.bottom - w.top - 1;
  auto column_inked = [&](int x) {
    for (int y = y0; y < y1; ++y)
      if (dark(x, y)) return true;
    return false;
  };
  int right = x1 - 1;
  while (right >= x0 && !column_inked(right)) --right;
  int left = right;
  while (left > x0 && column_inked(left - 1)) --left;
  if (right < x0) return {};
  int highest = y1, lowest = -1;
  for (int x = left; x <= right; ++x)
    for (int y = y0; y < y1; ++y)
      if (dark(x, y)) highest = std::min(highest, y), lowest = std::max(lowest, y);
  return {right - left + 1, lowest - highest + 1};
}

TEST_F(LabelFitPaint, LabelsWiderThanTheirPlaceAreDrawnWholeAndClearOfTheEdges) {
  using win::DialogItem;
  win::DialogTemplate t;
  t.caption = "画面コピー";
  t.style |= win::WS_VISIBLE;
  t.cx = 163;
  t.cy = 50;
  t.font_face = "ＭＳ Ｐゴシック";
  t.font_points = 9;
  t.items = {
      DialogItem{.class_name = win::kButtonClass, .id = 1, .x = 110, .y = 9, .cx = 40, .cy = 14, .text = "キャンセル",
                 .style = win::BS_PUSHBUTTON},
      DialogItem{.class_name = win::kButtonClass, .id = 3, .x = 10, .y = 14, .cx = 40, .cy = 10, .text = "小(Ａ６)",
                 .style = win::BS_AUTORADIOBUTTON},
      DialogItem{.class_name = win::kButtonClass, .id = 4, .x = 10, .y = 28, .cx = 40, .cy = 10, .text = "大(Ａ４)",
                 .style = win::BS_AUTORADIOBUTTON},
  };
  HWND dlg = win::create_dialog(t, 0, {});
  ASSERT_NE(dlg, 0u);
  cairo_surface_t* s = picture(dlg, "labels.png");
  RECT cancel{};
  win::get_window_rect(win::get_dlg_item(dlg, 1), &cancel);
  // The button's text keeps two pixels clear inside its edge each side.
  Ink c = ink_in(s, dlg, win::get_dlg_item(dlg, 1), 2);
  EXPECT_GE(c.left, 4) << "キャンセル touches the left edge";
  EXPECT_LE(c.right, cancel.right - cancel.left - 5) << "キャンセル touches the right edge";
  // The radio's label (after its box) ends before the control does: the
  // closing parenthesis is drawn, nothing is cut.
  for (int id : {3, 4}) {
    const char* label = id == 3 ? "小(Ａ６)" : "大(Ａ４)";
    SCOPED_TRACE(label);
    RECT radio{};
    win::get_window_rect(win::get_dlg_item(dlg, id), &radio);
    Ink r = ink_in(s, dlg, win::get_dlg_item(dlg, id), 14);
    EXPECT_GT(r.right, 14) << "no label";
    EXPECT_LE(r.right, radio.right - radio.left - 4) << "runs to the edge (cut)";
    // It ends in a parenthesis, a thin stroke standing taller than a
    // digit is wide (a label cut after its digit ends in the digit).
    Glyph last = last_glyph(s, dlg, win::get_dlg_item(dlg, id), 14);
    EXPECT_GT(last.width, 0) << "no label";
    EXPECT_GE(last.height, 3 * last.width) << "ends in a glyph " << last.width << " wide, " << last.height
                                           << " tall: not ')'";
  }
  cairo_surface_destroy(s);
}

TEST_F(LabelFitPaint, AThreeThousandKanjiBoxFitsTheScreenWithItsButton) {
  win::set_screen_size(1024, 768);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\x8a\xbf";  // 漢
  RECT box{}, ok{};
  win::ScriptedInput input(win::InputScript()
                               .then("the box is up",
                                     [&] {
                                       HWND b = win::current_message_box();
                                       win::get_window_rect(b, &box);
                                       win::get_window_rect(win::get_dlg_item(b, win::IDOK), &ok);
                                       cairo_surface_destroy(picture(b, "long_message_box.png"));
                                     })
                               .answer(win::IDOK));
  win::message_box(0, text.c_str(), "R7714070", win::MB_OK);
  EXPECT_LE(box.bottom - box.top, 768);
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.bottom, 768);
  EXPECT_LE(ok.bottom, 768);
}

}  // namespace
