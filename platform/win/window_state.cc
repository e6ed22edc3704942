// Showing, hiding, enabling and disabling windows.
#include <algorithm>

#include "platform/win/focus.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {

using detail::lock_table;
using detail::lookup;

bool show_window(HWND wnd, int cmd) {
  auto w = lookup(wnd);
  if (!w) return false;
  bool was_visible, top_level;
  {
    // A snapshot taken before any message goes out: the procedure may change the style, yet the
    // result must report the state before the call.
    auto lock = lock_table();
    was_visible = (w->style & WS_VISIBLE) != 0;
    top_level = w->parent == 0;
  }
  if (cmd == SW_HIDE) {
    if (!was_visible) return false;
    // Sent while WS_VISIBLE is still set, so the procedure sees the window as it was before
    // hiding.
    send_message(wnd, WM_SHOWWINDOW, FALSE, 0);
    {
      auto lock = lock_table();
      w->style &= ~WS_VISIBLE;
    }
    if (top_level) detail::activation_leaves(wnd);
    return true;
  }
  if (!was_visible) send_message(wnd, WM_SHOWWINDOW, TRUE, 0);
  bool enabled;
  {
    auto lock = lock_table();
    w->style |= WS_VISIBLE;
    switch (cmd) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      // The minimized and maximized bits exclude each other, so setting one clears the other.
      // Commands that reach the default leave both alone.
      case SW_SHOWMINNOACTIVE: w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE; break;
      case SW_MAXIMIZE: w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE; break;
      case SW_RESTORE:
      case SW_SHOWNORMAL: w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE); break;
      default: break;
    }
    enabled = (w->style & WS_DISABLED) == 0;
  }
  invalidate(wnd);
  // SW_SHOWMINIMIZED is absent here, so it activates the window, while SW_MINIMIZE does not.
  bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
                  cmd != SW_MINIMIZE;
  if (top_level && activate && enabled) set_active_window(wnd);
  return was_visible;
}

bool is_window_visible(HWND wnd) {
  // Held for the whole climb, so the parent chain cannot change between two steps.
  auto lock = lock_table();
  for (;;) {
    auto w = lookup(wnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    wnd = w->parent;
  }
}

bool enable_window(HWND wnd, bool enable) {
  auto w = lookup(wnd);
  if (!w) return false;
  bool was_disabled;
  {
    auto lock = lock_table();
    was_disabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state: disabling a disabled window compares true with true and returns
    // without WM_ENABLE or a repaint.
    if (was_disabled == !enable) return was_disabled;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  // Focus is taken away before WM_ENABLE tells the procedure about the change.
  if (!enable && get_focus() == wnd) set_focus(0);
  send_message(wnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  invalidate(wnd);
  return was_disabled;
}

bool is_window_enabled(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  return w && !(w->style & WS_DISABLED);
}

}  // namespace platform::win
