// Keys go to the window system as virtual keys (so that the fields see
// F-keys, Home/End/PgUp/PgDn and which Shift is down); text that is not a
// key of its own (committed by the input method, punctuation, half-width
// kana) goes as Shift-JIS characters. A click is a button press and
// release on the same window, handed over as one click at the release; a
// second one soon after on the same window is a double click.
#include "platform/display/x11_input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage/utf8.h"
#include "platform/display/x11_input_method.h"
#include "platform/display/x11_key_record.h"
#include "platform/display/x11_keys.h"
#include "platform/display/x11_paint.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/input.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::display {

namespace win = platform::win;

namespace {

struct InputState {
  HWND pressed = 0;
  POINT pressed_at{};
  Time last_click = 0;
  HWND last_clicked = 0;
};

InputState& input() {
  static InputState s;
  return s;
}

// The deepest visible child of `wnd` under the screen point.
HWND window_at(HWND wnd, POINT screen) {
  auto children = win::child_windows(wnd);
  for (HWND child : children) {
    if (!win::is_window_visible(child)) continue;
    RECT r{};
    win::get_window_rect(child, &r);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
      return window_at(child, screen);
  }
  return wnd;
}

std::string utf8_of(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Keys that stand for themselves; the rest of a key's text goes as
// characters (the window system's keyboard is the Japanese one, X's may not be).
bool key_of_its_own(UINT vk) {
  return vk && !(vk >= win::VK_OEM_1 && vk <= win::VK_OEM_102);
}

void on_key(XKeyEvent& ev) {
  char buf[64];
  KeySym ks = NoSymbol;
  int n = 0;
  std::string text;
  bool committed_only = false;  // text the input method made, no key of its own
  XIC ic = input_context_of(ev.window);
  if (ev.type == KeyPress && ic) {
    Status st = 0;
    n = input_method_lookup(ic, ev, buf, sizeof buf, &ks, &st);
    std::string committed;
    if (st == XBufferOverflow) {
      // A commit longer than the buffer: asked again with room for all of
      // it (the input method keeps it until it is read whole).
      committed.assign(static_cast<size_t>(n), '\0');
      n = input_method_lookup(ic, ev, committed.data(), n, &ks, &st);
      committed.resize(static_cast<size_t>(std::max(n, 0)));
    } else {
      committed.assign(buf, static_cast<size_t>(std::max(n, 0)));
    }
    if (st == XLookupChars || st == XLookupBoth) text = platform::codepage::from_utf8(committed);
    if (st == XLookupChars) ks = NoSymbol;
    committed_only = st == XLookupChars;
  } else {
    n = XLookupString(&ev, buf, sizeof buf - 1, &ks, nullptr);
    if (n > 0 && static_cast<unsigned char>(buf[0]) < 0x80) text.assign(buf, static_cast<size_t>(n));
    // A key symbol that names a Unicode character (0x1000000 + code point).
    if (ev.type == KeyPress && ks >= 0x1000100 && ks <= 0x110FFFF) text = platform::codepage::from_utf8(utf8_of(static_cast<uint32_t>(ks - 0x1000000)));
  }
  // A key code some program rebound for this key alone: its symbol as
  // sent, not as the code is bound now.
  KeySym sent = NoSymbol;
  if (!committed_only && keysym_as_sent(ev, &sent) && sent != ks) {
    ks = sent;
    text = ks >= 0x20 && ks <= 0x7E ? std::string(1, static_cast<char>(ks)) : std::string();
    if (ev.type == KeyPress && ks >= 0x1000100 && ks <= 0x110FFFF)
      text = platform::codepage::from_utf8(utf8_of(static_cast<uint32_t>(ks - 0x1000000)));
  }
  UINT vk = vk_for_keysym(ks);
  bool down = ev.type == KeyPress;
  if (key_of_its_own(vk)) {
    win::inject_key(vk, down);
    return;
  }
  if (!down) return;
  std::string kana = kana_for_keysym(ks);
  if (!kana.empty()) {
    win::inject_chars(kana);
    return;
  }
  bool control = ev.state & ControlMask;
  if (!text.empty() && !control && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F)
    win::inject_chars(text);
}

// A click while a combo box's list is dropped belongs to that list: on a
// row it chooses that item, anywhere else it closes the list; the window
// under the list never gets it. False when no list is dropped.
bool dropped_list_click(XButtonEvent& ev, HWND top) {
  DroppedList list = dropped_list(top);
  if (!list.combo) return false;
  if (ev.type != ButtonRelease) return true;
  const RECT& p = list.place;
  int row = ev.y - p.top - 1;
  if (ev.x >= p.left && ev.x < p.right && row >= 0 && row < list.rows * list.row)
    win::send_message(list.combo, win::WMX_CHOOSE_ITEM, static_cast<WPARAM>(list.first + row / list.row), 0);
  else
    win::send_message(list.combo, win::CB_SHOWDROPDOWN, 0, 0);
  input().pressed = 0;
  return true;
}

void on_button(XButtonEvent& ev, HWND top) {
  InputState& s = input();
  if (ev.button != Button1 && ev.button != Button3) return;
  if (dropped_list_click(ev, top)) return;
  RECT r{};
  win::get_window_rect(top, &r);
  POINT screen{r.left + ev.x, r.top + ev.y};
  HWND target = window_at(top, screen);
  if (ev.type == ButtonPress) {
    s.pressed = target;
    s.pressed_at = screen;
    return;
  }
  if (s.pressed != target) {
    s.pressed = 0;
    return;
  }
  s.pressed = 0;
  POINT client = screen;
  win::screen_to_client(target, &client);
  bool dbl = target == s.last_clicked && ev.time - s.last_click < 500;
  win::inject_click(target, client, ev.button == Button1 ? win::MouseButton::Left : win::MouseButton::Right, false);
  if (dbl) win::inject_click(target, client, ev.button == Button1 ? win::MouseButton::Left : win::MouseButton::Right, true);
  s.last_clicked = dbl ? 0 : target;
  s.last_click = ev.time;
}

}  // namespace

void handle_input(XEvent& ev, HWND top) {
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      on_key(ev.xkey);
      break;
    case ButtonPress:
    case ButtonRelease:
      on_button(ev.xbutton, top);
      break;
    case FocusIn: {
      if (win::get_active_window() != top && win::is_window_enabled(top)) win::set_active_window(top);
      input_method_focus(ev.xfocus.window, true);
      break;
    }
    case FocusOut:
      input_method_focus(ev.xfocus.window, false);
      break;
    default:
      break;
  }
}

}  // namespace platform::display
