// What the window manager is told of a top-level window: its fixed size
// and place, what a person may do with it through the window manager
// (from its styles), that it draws its own frame, and the window it
// belongs to (a dialog or box sits over its owner and above it).
#pragma once
#include <X11/Xlib.h>

#include "platform/win/types.h"

namespace platform::display {

// Once, on a new X window; `owner` is the owner's X window (0: none).
void set_wm_hints(Display* dpy, Window xid, HWND top, Window owner);
// The place and size it is given, each time they change.
void set_wm_geometry(Display* dpy, Window xid, const RECT& r);
// Whether the window manager keeps the window iconified (WM_STATE).
bool wm_iconic(Display* dpy, Window xid);

}  // namespace platform::display
