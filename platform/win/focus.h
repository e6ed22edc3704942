// Keyboard focus, activation and mouse capture of the calling thread.
//
// Every window that gets WM_SETFOCUS later gets exactly one WM_KILLFOCUS
// before any other window gets WM_SETFOCUS, also when a handler of either
// message moves the focus again: the nested call only records the new
// target and the outer one delivers the messages in turn. Giving the focus
// to a window of another top-level window activates that one first.
#pragma once
#include "platform/win/types.h"

namespace platform::win {

// Returns the window that had the focus (0 for none, or a refused call: a
// handle that is no window of this thread). set_focus(0) removes it.
HWND set_focus(HWND wnd);
HWND get_focus();

// Activation is per top-level window: WM_ACTIVATE (WA_INACTIVE) to the
// old one, then WM_ACTIVATE (WA_ACTIVE) to the new one, whose default
// handling takes the focus when it is not inside it already. The
// foreground window is the active window (one desktop, one user).
HWND set_active_window(HWND wnd);
HWND get_active_window();
bool set_foreground_window(HWND wnd);
HWND get_foreground_window();

HWND set_capture(HWND wnd);
bool release_capture();
HWND get_capture();

}  // namespace platform::win
