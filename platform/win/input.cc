// Injected keyboard and mouse input.
#include "platform/win/input.h"

#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/internal.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace {

UINT generic(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

// Unlike the function of the same name in keyboard.cc, this one has no lParam to consult, so a
// generic code becomes the left key.
UINT sided(UINT vk) {
  switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return vk;
  }
}

bool wants_double_clicks(HWND wnd) {
  // The lock ends with this function, so inject_click does not hold it while it queues messages.
  auto lock = detail::lock_table();
  auto w = detail::lookup(wnd);
  return w && (w->class_style & CS_DBLCLKS);
}

}  // namespace

HWND detail::keyboard_target() {
  HWND focus = get_focus();
  return focus ? focus : get_active_window();
}

void inject_key(UINT vk, bool down) {
  UINT side = sided(vk);
  // Must be read before note_injected_key changes the table, or each press would look like an
  // auto-repeat.
  bool was_down = get_async_key_state(static_cast<int>(side)) < 0;
  detail::note_injected_key(side, down);
  bool alt = get_async_key_state(VK_MENU) < 0;
  // Alt is tested by its own code as well, because on its release the table already shows it up
  // and `alt` is false. Alt down, F down, F up, Alt up gives four WM_SYSKEY messages.
  bool sys = (alt && generic(side) != VK_MENU) || side == VK_F10 || generic(side) == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The message carries the generic code, so the side survives only in the lParam; sided() in
  // keyboard.cc reads it back when the message is taken.
  detail::post_key_input(msg, generic(side), detail::key_lparam(side, down, was_down));
}

void press_key(UINT vk) {
  inject_key(vk, true);
  inject_key(vk, false);
}

void inject_chars(std::string_view bytes) {
  // The cast to BYTE stops sign extension: where char is signed, lead byte 0x82 would otherwise
  // reach the handler as a huge WPARAM.
  for (char c : bytes) detail::post_key_input(WM_CHAR, static_cast<BYTE>(c), 1);
}

bool inject_click(HWND wnd, POINT pt, MouseButton button, bool double_click) {
  HWND top = get_top_level(wnd);
  if (!is_window_visible(wnd) || !is_window_enabled(wnd) || !is_window_enabled(top)) return false;
  // Activation happens at once, while the button messages wait in the queue.
  if (get_active_window() != top) set_active_window(top);
  // Only the cursor is placed in screen coordinates; the messages carry the client point.
  POINT screen = pt;
  client_to_screen(wnd, &screen);
  set_cursor_pos(screen.x, screen.y);
  bool left = button == MouseButton::Left;
  UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  UINT up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
  UINT dbl = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  WPARAM held = left ? MK_LBUTTON : MK_RBUTTON;
  LPARAM where = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
  detail::post_input(wnd, down, held, where);
  detail::post_input(wnd, up, 0, where);
  if (double_click) {
    // A class without CS_DBLCLKS gets a second plain button-down, so the sequence is down, up,
    // down, up.
    detail::post_input(wnd, wants_double_clicks(wnd) ? dbl : down, held, where);
    detail::post_input(wnd, up, 0, where);
  }
  return true;
}

}  // namespace platform::win
