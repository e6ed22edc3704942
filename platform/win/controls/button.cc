// Push buttons, check boxes, radio buttons and group boxes.
#include <memory>

#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
};

DWORD kind(HWND wnd) { return static_cast<DWORD>(get_window_long(wnd, GWL_STYLE)) & BS_TYPEMASK; }

// Works by exclusion, so the non-automatic BS_CHECKBOX and BS_RADIOBUTTON hold a check as well.
bool checkable(DWORD k) { return k != BS_PUSHBUTTON && k != BS_DEFPUSHBUTTON && k != BS_GROUPBOX; }

// Only the automatic kinds change their own check here. For the others a click is just the
// notification, and the parent sets the check with BM_SETCHECK.
void click(HWND wnd, ButtonState& st) {
  switch (kind(wnd)) {
    case BS_AUTOCHECKBOX: st.check = st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Goes round unchecked, checked, indeterminate: 0, 1, 2, then (2 + 1) % 3 = 0.
    case BS_AUTO3STATE: st.check = (st.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: {
      HWND parent = get_parent(wnd);
      // BM_SETCHECK notifies nobody, so the parent hears one BN_CLICKED for the whole change, from
      // the button that was clicked.
      for (HWND c : dlg_group(parent, wnd))
        if (c != wnd && get_class_name(c) == get_class_name(wnd) && kind(c) == BS_AUTORADIOBUTTON)
          send_message(c, BM_SETCHECK, BST_UNCHECKED, 0);
      st.check = BST_CHECKED;
      break;
    }
    default: break;
  }
  invalidate(wnd);
  // Comes last, so that the parent's handler already reads the new check.
  notify_parent(wnd, BN_CLICKED);
}

}  // namespace

LRESULT button_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The local shared pointer keeps the state alive through notifications, even if a handler
  // destroys the window.
  auto st = control_state<ButtonState>(wnd, msg);
  if (!st) return def_window_proc(wnd, msg, wp, lp);
  DWORD k = kind(wnd);
  switch (msg) {
    case WM_CREATE:
      return 0;
    case WM_GETDLGCODE:
      if (k == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (k == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return checkable(k) ? static_cast<LRESULT>(st->check) : 0;
    case BM_SETCHECK:
      if (checkable(k) && st->check != wp) {
        st->check = wp;
        invalidate(wnd);
      }
      return 0;
    case BM_GETSTATE:
      // The check sits in the low bits: a checked, pushed button with the focus answers 1 | 4 | 8
      // = 13.
      return static_cast<LRESULT>(st->check) | (st->pushed ? BST_PUSHED : 0) | (get_focus() == wnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      st->pushed = wp != 0;
      invalidate(wnd);
      return 0;
    case BM_SETSTYLE:
      // Replaces only the low 16 bits, where the button kinds live; the WS_ bits above them, such
      // as WS_VISIBLE, stay.
      set_window_long(wnd, GWL_STYLE, (get_window_long(wnd, GWL_STYLE) & ~0xFFFF) | LOWORD(wp));
      invalidate(wnd);
      return 0;
    case BM_CLICK:
      if (is_window_enabled(wnd) && k != BS_GROUPBOX) click(wnd, *st);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (k == BS_GROUPBOX) return 0;
      set_focus(wnd);
      // The capture brings the button-up here even when the pointer has left the button by then.
      set_capture(wnd);
      st->pushed = true;
      invalidate(wnd);
      return 0;
    case WM_LBUTTONUP: {
      if (!st->pushed) return 0;
      st->pushed = false;
      if (get_capture() == wnd) release_capture();
      RECT r;
      get_client_rect(wnd, &r);
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      // Letting go outside cancels the click. Right and bottom are exclusive: on a button 50 wide,
      // x = 49 clicks and x = 50 does not.
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) click(wnd, *st);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_SPACE && k != BS_GROUPBOX) {
        st->pushed = true;
        invalidate(wnd);
      }
      return 0;
    case WM_KEYUP:
      // A space bar pressed while another window had the focus left pushed false here, so its
      // release does not click.
      if (wp == VK_SPACE && st->pushed) {
        st->pushed = false;
        click(wnd, *st);
      }
      return 0;
    case WM_SETFOCUS:
      if (get_window_long(wnd, GWL_STYLE) & BS_NOTIFY) notify_parent(wnd, BN_SETFOCUS);
      invalidate(wnd);
      return 0;
    case WM_KILLFOCUS:
      st->pushed = false;
      if (get_window_long(wnd, GWL_STYLE) & BS_NOTIFY) notify_parent(wnd, BN_KILLFOCUS);
      invalidate(wnd);
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
