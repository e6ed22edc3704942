// Dialog units to pixels in floating point, each value truncated on its own
// as the list dialogs have always been placed.
#include "common/dialogs/list_layout.h"

#include <algorithm>

#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace yorb::dialogs {

namespace pw = platform::win;

ListLayoutMetrics current_list_layout_metrics() {
  ListLayoutMetrics m;
  // Both base units come packed in one value, the horizontal in the low word and the vertical in
  // the high word.
  LONG units = pw::get_dialog_base_units();
  m.base_x = LOWORD(units);
  m.base_y = HIWORD(units);
  m.vscroll = pw::get_system_metrics(pw::SM_CXVSCROLL);
  m.frame_x = pw::get_system_metrics(pw::SM_CXDLGFRAME);
  m.frame_y = pw::get_system_metrics(pw::SM_CYDLGFRAME);
  RECT desk{};
  pw::get_window_rect(pw::get_desktop_window(), &desk);
  m.desktop_right = desk.right;
  return m;
}

// Takes all system values from `m`, so the result depends on the arguments alone.
ListLayout compute_list_layout(const ListLayoutMetrics& m, unsigned button_units, unsigned width, unsigned rows) {
  auto px_x = [&](double units) { return units * m.base_x / 4.0; };
  auto px_y = [&](double units) { return units * m.base_y / 8.0; };
  // Goes through long because converting a negative double straight to an unsigned type is
  // undefined.
  auto word = [](double v) { return static_cast<WORD>(static_cast<long>(v)); };
  // The dialog's height uses bh, not lh, so a short list still leaves room for the button column:
  // 5 rows make 40 units, yet the dialog is laid out for 84.
  const double lw = 4.0 * width, lh = 8.0 * rows, bh = std::max(lh, 84.0), b = button_units;

  ListLayout out;
  // The 12 units are three gaps of 4: left of the list, between list and buttons, and right of the
  // buttons. With base_x 8, width 20 and 40-unit buttons this is 264 pixels plus the scroll bar
  // and both frames.
  double dialog_cx = px_x(lw + b + 12) + m.vscroll + 2.0 * m.frame_x;
  out.dialog = {word(m.desktop_right - dialog_cx), word(px_y(16) + m.frame_y), word(dialog_cx),
                word(px_y(bh + 14) + 2.0 * m.frame_y)};
  out.list = {word(px_x(4)), word(px_y(2)), word(px_x(lw) + m.vscroll), word(px_y(lh))};
  // The same tops as in list_template, in dialog units; change both together.
  const double tops[4] = {2, 24, 48, 72};
  for (int i = 0; i < 4; ++i)
    out.buttons[i] = {word(px_x(lw + 8) + m.vscroll), word(px_y(tops[i])), word(px_x(b)), word(px_y(15))};
  return out;
}

}  // namespace yorb::dialogs

void LayoutListDialog(HWND dlg, WORD list_id, const WORD* button_ids, WORD button_units, WORD width, WORD rows) {
  namespace pw = platform::win;
  using yorb::dialogs::PixelRect;
  auto layout = yorb::dialogs::compute_list_layout(yorb::dialogs::current_list_layout_metrics(), button_units,
                                                   width, rows);
  auto move = [](HWND wnd, const PixelRect& r) {
    if (wnd) pw::move_window(wnd, r.x, r.y, r.cx, r.cy, false);
  };
  move(dlg, layout.dialog);
  move(pw::get_dlg_item(dlg, list_id), layout.list);
  // Null `button_ids` leaves the buttons where they are, and a control the dialog lacks is skipped
  // by `move`.
  for (int i = 0; i < 4 && button_ids; ++i) move(pw::get_dlg_item(dlg, button_ids[i]), layout.buttons[i]);
}
