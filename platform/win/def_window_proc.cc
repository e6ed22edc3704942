// Default handling of the messages a window procedure passes on.
#include <cstring>

#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {

namespace {

// Answers the messages a window procedure leaves unhandled, often by turning one message into
// others: a close command becomes WM_CLOSE, which destroys the window, and a position change
// becomes WM_MOVE and WM_SIZE. Those are sent to the window's own procedure, so it can act on each
// stage before the default does. Text is copied out cut to the caller's buffer, with the
// terminator left out of the returned length.
LRESULT copy_text(HWND wnd, WPARAM size, char* out) {
  if (!out || size == 0) return 0;
  std::string text = get_window_text(wnd);
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT def_window_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT: {
      {
        auto lock = detail::lock_table();
        auto w = detail::lookup(wnd);
        if (!w) return FALSE;
        const char* text = reinterpret_cast<const char*>(lp);
        w->text = text ? text : "";
      }
      invalidate(wnd);
      return TRUE;
    }
    case WM_GETTEXT:
      return copy_text(wnd, wp, reinterpret_cast<char*>(lp));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(get_window_text(wnd).size());
    case WM_CLOSE:
      destroy_window(wnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing, so 0xF012 is treated as 0xF010.
      switch (wp & 0xFFF0) {
        case SC_CLOSE: send_message(wnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: show_window(wnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: show_window(wnd, SW_MAXIMIZE); break;
        case SC_RESTORE: show_window(wnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !(get_window_long(wnd, GWL_STYLE) & WS_MINIMIZE)) {
        HWND focus = get_focus();
        // Focus that is already on the window or one of its children stays there.
        if (focus != wnd && !is_child(wnd, focus)) set_focus(wnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      RECT client;
      get_client_rect(wnd, &client);
      // The flags are negative: a missing SWP_NOMOVE means that the window moved.
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin{0, 0};
        client_to_screen(wnd, &origin);
        HWND parent = get_window_long(wnd, GWL_STYLE) & WS_CHILD ? get_parent(wnd) : 0;
        // A child reports its position in its parent's client area: at screen (120, 80) in a
        // parent whose client area starts at (100, 50), it sends (20, 30).
        if (parent) screen_to_client(parent, &origin);
        // Each coordinate is cut to 16 bits, so -5 travels as 65531 and must be read back as
        // signed.
        send_message(wnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
      }
      if (!(pos->flags & SWP_NOSIZE)) {
        DWORD style = static_cast<DWORD>(get_window_long(wnd, GWL_STYLE));
        WPARAM kind = style & WS_MINIMIZE ? SIZE_MINIMIZED : style & WS_MAXIMIZE ? SIZE_MAXIMIZED : SIZE_RESTORED;
        send_message(wnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
      }
      return 0;
    }
    case WM_PAINT:
      validate(wnd);
      return 0;
    case WM_ERASEBKGND:
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return 1;  // activate
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // For a list box, -1 means that it should carry out its own default action for the key.
      return -1;
    default:
      return 0;
  }
}

}  // namespace platform::win
