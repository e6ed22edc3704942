// Keyboard navigation inside dialogs: tab stops, groups, default button and
// cancel.
#include <algorithm>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/text_util.h"
#include "platform/win/window.h"

namespace platform::win {
namespace {

// Moves the focus and presses buttons for the keys a dialog handles itself. is_dialog_message asks
// the receiving window which keys it wants, sends Tab and the arrows through step, a cyclic search
// over the dialog's children or one group, and turns Enter and Esc into WM_COMMAND. Other messages
// of the dialog are translated and dispatched here too, so after a true result the caller must not
// dispatch again.
bool usable(HWND c) { return is_window_visible(c) && is_window_enabled(c); }

// The direct child of `dlg` that contains `wnd`, or 0.
HWND child_of(HWND dlg, HWND wnd) {
  while (wnd && get_parent(wnd) != dlg) {
    if (!(get_window_long(wnd, GWL_STYLE) & WS_CHILD)) return 0;
    wnd = get_parent(wnd);
  }
  return wnd;
}

// Steps cyclically through `list` from `from` and returns the first window
// that `ok` accepts (possibly `from` itself), or 0.
template <class Ok>
HWND step(const std::vector<HWND>& list, HWND from, bool previous, Ok ok) {
  if (list.empty()) return 0;
  size_t n = list.size(), start = n;
  for (size_t i = 0; i < n; ++i)
    if (list[i] == from) start = i;
  // With three windows and `from` at index 0, going back tries 2, 1, 0. If `from` is not in the
  // list, the search starts at the first window, or at the last when going back.
  for (size_t k = 1; k <= n; ++k) {
    size_t i;
    if (start == n)
      i = previous ? n - k : k - 1;
    else
      i = previous ? (start + n - k) % n : (start + k) % n;
    if (ok(list[i])) return list[i];
  }
  return 0;
}

void focus_control(HWND c) {
  set_focus(c);
  // 0 to -1 selects the whole text, so typing replaces it.
  if (send_message(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) send_message(c, EM_SETSEL, 0, -1);
}

void press_default(HWND dlg, HWND focus, LRESULT focus_code) {
  int id = 0;
  // A focused push button is pressed itself, whatever default id the dialog reports.
  if (focus && (focus_code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    id = get_dlg_ctrl_id(focus);
  } else {
    LRESULT def = send_message(dlg, DM_GETDEFID, 0, 0);
    id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
  }
  HWND button = get_dlg_item(dlg, id);
  // A disabled button swallows the key, but a missing one does not: the command is still sent,
  // with a null handle.
  if (button && !is_window_enabled(button)) return;
  send_message(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), button);
}

}  // namespace

HWND get_next_dlg_tab_item(HWND dlg, HWND ctl, bool previous) {
  return step(child_windows(dlg), child_of(dlg, ctl), previous,
              [](HWND c) { return usable(c) && (get_window_long(c, GWL_STYLE) & WS_TABSTOP); });
}

std::vector<HWND> dlg_group(HWND dlg, HWND ctl) {
  auto all = child_windows(dlg);
  HWND from = child_of(dlg, ctl);
  // Stays 0 when `ctl` is not inside the dialog, which selects the group of the first child.
  size_t at = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == from) at = i;
  size_t first = 0;
  // The last WS_GROUP at or before the control opens its group. With five children and WS_GROUP on
  // 0 and 3, a control at 2 gets 0 to 2.
  for (size_t i = 0; i <= at && i < all.size(); ++i)
    if (get_window_long(all[i], GWL_STYLE) & WS_GROUP) first = i;
  size_t last = first + 1;
  while (last < all.size() && !(get_window_long(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  if (all.empty()) return {};
  return std::vector<HWND>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(std::min(last, all.size())));
}

HWND get_next_dlg_group_item(HWND dlg, HWND ctl, bool previous) {
  return step(dlg_group(dlg, ctl), child_of(dlg, ctl), previous, usable);
}

bool is_dialog_message(HWND dlg, const MSG& msg) {
  if (!msg.hwnd || (msg.hwnd != dlg && !is_child(dlg, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN) {
    HWND focus = get_focus();
    LRESULT code = send_message(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (!(code & DLGC_WANTMESSAGE)) {
      switch (msg.wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND next = get_next_dlg_tab_item(dlg, focus, get_key_state(VK_SHIFT) < 0)) focus_control(next);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
          HWND next = get_next_dlg_group_item(dlg, focus, back);
          // The focus may be deeper than a direct child, hence child_of; a group with one usable
          // control returns that same control.
          if (next && next != child_of(dlg, focus)) {
            focus_control(next);
            // An auto radio button is clicked as well, so the arrows change the choice and not
            // just the focus.
            DWORD style = static_cast<DWORD>(get_window_long(next, GWL_STYLE));
            if (detail::iequals(get_class_name(next), "Button") && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              send_message(next, BM_CLICK, 0, 0);
          }
          return true;
        }
        case VK_RETURN:
          press_default(dlg, focus, code);
          return true;
        case VK_ESCAPE:
          send_message(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), get_dlg_item(dlg, IDCANCEL));
          return true;
        default:
          break;
      }
    }
  }
  translate_message(msg);
  dispatch_message(msg);
  return true;
}

}  // namespace platform::win
