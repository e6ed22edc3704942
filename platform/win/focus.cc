// Focus, activation and capture, kept per thread.
#include "platform/win/focus.h"

#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {

namespace {

// A handler pair that keeps passing the focus back and forth would never
// settle; after this many hand-overs the focus stays where it is.
constexpr int kMaxFocusRounds = 64;

bool ours(HWND wnd) {
  auto w = detail::lookup(wnd);
  if (!w) return false;
  // The thread and the destroying flag are read under the table lock. A window being destroyed is
  // refused, so it cannot gain focus, activation or capture again.
  auto lock = detail::lock_table();
  return w->thread == detail::this_thread_ptr() && !w->destroying;
}

bool within(HWND outer, HWND wnd) { return wnd && (wnd == outer || is_child(outer, wnd)); }

// The top-level window that activation should move to when `leaving` goes.
HWND next_active(HWND leaving) {
  // The owner comes first, so closing an owned window returns to it; otherwise the first usable
  // top-level window of this thread is taken.
  HWND owner = get_owner(leaving);
  if (owner && ours(owner) && is_window_visible(owner) && is_window_enabled(owner)) return owner;
  for (HWND h : top_level_windows())
    if (h != leaving && ours(h) && is_window_visible(h) && is_window_enabled(h)) return h;
  return 0;
}

}  // namespace

HWND set_focus(HWND wnd) {
  auto& ts = detail::this_thread();
  if (wnd && !ours(wnd)) return 0;
  if (wnd) {
    HWND top = get_top_level(wnd);
    if (top != ts.active) set_active_window(top);
  }
  // Read after the activation above, whose handlers may have moved the focus already.
  HWND previous = ts.focus;
  ts.focus = wnd;
  // A call made inside a focus handler stops here; the outer loop picks up the new target.
  if (ts.focus_moving) return previous;
  ts.focus_moving = true;
  int rounds = 0;
  // told_focus is the window last told that it has the focus, ts.focus the one wanted. Going from
  // A to B, A is told first and told_focus becomes 0, then B is told. If A's handler chooses C
  // instead, B hears nothing.
  while (ts.told_focus != ts.focus) {
    if (++rounds > kMaxFocusRounds) {
      ts.focus = ts.told_focus;
      break;
    }
    if (ts.told_focus) {
      HWND losing = ts.told_focus;
      ts.told_focus = 0;
      ts.last_lost = losing;
      if (is_window(losing)) send_message(losing, WM_KILLFOCUS, ts.focus, 0);
    } else {
      HWND gaining = ts.focus;
      // The losing window's handler may have destroyed the target; clearing the focus then ends
      // the loop.
      if (!ours(gaining)) {
        ts.focus = 0;
        continue;
      }
      ts.told_focus = gaining;
      detail::note_dialog_focus(gaining);
      send_message(gaining, WM_SETFOCUS, ts.last_lost, 0);
    }
  }
  ts.focus_moving = false;
  return previous;
}

HWND get_focus() { return detail::this_thread().focus; }

HWND set_active_window(HWND wnd) {
  auto& ts = detail::this_thread();
  if (wnd) {
    if (!ours(wnd)) return 0;
    wnd = get_top_level(wnd);
  }
  HWND previous = ts.active;
  if (wnd == previous) return previous;
  // Set before any message goes out, so handlers already see the new active window and a nested
  // change can be detected below.
  ts.active = wnd;
  if (previous && is_window(previous)) {
    bool minimized = get_window_long(previous, GWL_STYLE) & WS_MINIMIZE;
    send_message(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized), wnd);
    if (ts.active != wnd) return previous;  // a handler activated another window
  }
  if (wnd) {
    bool minimized = get_window_long(wnd, GWL_STYLE) & WS_MINIMIZE;
    send_message(wnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized), previous);
  } else if (ts.focus) {
    set_focus(0);
  }
  return previous;
}

HWND get_active_window() { return detail::this_thread().active; }

// set_active_window also returns 0 when nothing was active before, so the outcome is checked as
// well.
bool set_foreground_window(HWND wnd) { return set_active_window(wnd) != 0 || get_active_window() == get_top_level(wnd); }

HWND get_foreground_window() { return get_active_window(); }

HWND set_capture(HWND wnd) {
  auto& ts = detail::this_thread();
  HWND previous = ts.capture;
  if (!wnd || ours(wnd)) ts.capture = wnd;
  return previous;
}

bool release_capture() {
  detail::this_thread().capture = 0;
  return true;
}

HWND get_capture() { return detail::this_thread().capture; }

namespace detail {

void focus_leaves(HWND wnd) {
  auto& ts = this_thread();
  if (within(wnd, ts.capture)) ts.capture = 0;
  // Both are tested because, in the middle of a hand-over, the window last told and the window
  // wanted differ.
  if (within(wnd, ts.focus) || within(wnd, ts.told_focus)) set_focus(0);
  if (ts.active == wnd) activation_leaves(wnd);
}

void activation_leaves(HWND wnd) {
  auto& ts = this_thread();
  if (ts.active != wnd) return;
  HWND next = next_active(wnd);
  if (next) {
    set_active_window(next);
  } else {
    // With no successor the field is cleared directly, so the leaving window gets no WM_ACTIVATE.
    ts.active = 0;
    if (within(wnd, ts.focus)) set_focus(0);
  }
}

}  // namespace detail
}  // namespace platform::win
