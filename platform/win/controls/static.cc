// Static text: shows its text, reports clicks only with SS_NOTIFY.
#include "platform/win/controls/controls.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {

// Answers mouse presses and the dialog code itself and leaves other messages to the default
// procedure, keeping no state beyond the window's style.
LRESULT static_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  bool notify = get_window_long(wnd, GWL_STYLE) & SS_NOTIFY;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      // The press is used up either way; the style only decides whether the parent hears of it.
      if (notify) notify_parent(wnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notify) notify_parent(wnd, STN_DBLCLK);
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
