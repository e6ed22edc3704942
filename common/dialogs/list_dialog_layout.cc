// Where the printer and font dialogs put themselves and their controls:
// the list as wide as its longest entry, the buttons to its right, the
// window against the desktop's right edge.
#include <algorithm>
#include <cstring>

#include "common/dialogs/print_setup_dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb32 {

namespace {
// Origin and size are truncated apart, so a box keeps its width wherever it stands: x 10.6 with w
// 20.6 gives left 10 and right 30, not 31.
RECT box(double x, double y, double w, double h) {
  RECT r;
  r.left = static_cast<LONG>(x);
  r.top = static_cast<LONG>(y);
  r.right = r.left + static_cast<LONG>(w);
  r.bottom = r.top + static_cast<LONG>(h);
  return r;
}
}  // namespace

// Works in dialog units, a quarter of `bx` across and an eighth of `by` down, and adds the scroll
// bar and frame in pixels. With bx 8, by 16, longest 20 and rows 10, w is 80 and h is 95: the list
// is 160 pixels plus the scroll bar wide and 190 high.
ListDialogLayout list_dialog_layout(int bx_i, int by_i, int longest, int rows, bool printer) {
  double bx = bx_i, by = by_i;
  double v = pw::get_system_metrics(pw::SM_CXVSCROLL);
  double fx = pw::get_system_metrics(pw::SM_CXDLGFRAME), fy = pw::get_system_metrics(pw::SM_CYDLGFRAME);
  double w = 4.0 * longest;
  // The cap is reached from 68 characters on, since 67 make 268 units.
  if (printer) w = std::min(w, 270.0);
  double h = 8.0 * rows + 15;
  ListDialogLayout l{};
  double win_w = static_cast<LONG>((w + 120) * bx / 4 + v + 2 * fx);
  // The floor of 84 keeps the window tall enough for the controls on the right when the list is
  // short; it applies up to 8 rows, where h is 79.
  double win_h = static_cast<LONG>((std::max(h, 84.0) + 14) * by / 8 + 2 * fy);
  double screen = pw::get_system_metrics(pw::SM_CXSCREEN);
  // win_w is already whole pixels, so the right side meets the screen's edge exactly.
  l.window = box(screen - win_w, static_cast<LONG>(2 * by + fy), win_w, win_h);
  double list_w = static_cast<LONG>(w * bx / 4 + v), list_h = static_cast<LONG>(h * by / 8);
  l.list = box(bx, by / 4, list_w, list_h);
  l.type_list = box(bx, 2 * by, list_w, list_h);
  // Across, the group runs from w + 8 to w + 72 units, the buttons from w + 76 to w + 116, and the
  // window is w + 120 wide. Changing one of these offsets means moving the others with it.
  l.group = box(v + (w + 8) * bx / 4, by / 4, 16 * bx, 43 * by / 8);
  double rx = v + (w + 12) * bx / 4;
  l.radio1 = box(rx, 2 * by, 12 * bx, 10 * by / 8);
  l.radio2 = box(rx, 28 * by / 8, 12 * bx, 10 * by / 8);
  double cx = v + (w + 76) * bx / 4;
  l.confirm = box(cx, by / 4, 10 * bx, 15 * by / 8);
  l.cancel = box(cx, 3 * by, 10 * bx, 15 * by / 8);
  return l;
}

}  // namespace yorb32


namespace yorb32 {

// An id of 0 moves the dialog itself.
void place(HWND dlg, int id, const RECT& r) {
  HWND w = id ? pw::get_dlg_item(dlg, id) : dlg;
  pw::move_window(w, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}

std::string combo_text(HWND dlg, int id, int row) {
  LRESULT n = pw::send_dlg_item_message(dlg, id, pw::CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  // The combo box answers a negative length for a row it does not have.
  if (n < 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  pw::send_dlg_item_message(dlg, id, pw::CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(s.data()));
  s.resize(strnlen(s.data(), s.size()));
  return s;
}

std::string selected_text(HWND dlg, int id) {
  // With nothing selected the row is -1, which combo_text turns into an empty string.
  return combo_text(dlg, id, static_cast<int>(pw::send_dlg_item_message(dlg, id, pw::CB_GETCURSEL, 0, 0)));
}

// Returns the index in `rows` of the first entry equal to `current`, or -1. It equals the combo
// box's row only while the box starts empty and does not sort. `longest` counts bytes, so a
// double-byte character counts as two.
int fill_combo(HWND dlg, int id, const std::vector<std::string>& rows, const std::string& current, size_t* longest) {
  int at = -1;
  *longest = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    pw::send_dlg_item_message(dlg, id, pw::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].c_str()));
    if (at < 0 && rows[i] == current) at = static_cast<int>(i);
    *longest = std::max(*longest, rows[i].size());
  }
  return at;
}

}  // namespace yorb32
