// Whose keyboard it is. A window of the program takes the input focus
// itself only while the program already holds it (one of its windows has
// it, or nobody's window does), never from another program the person is
// typing in. Between a window that goes and the next one that takes the
// focus (a dialog after a dialog, under a window manager still framing
// the next), an unseen window of the program's own keeps the focus, so
// that keys typed ahead stay with the program.
#pragma once
#include <X11/Xlib.h>

#include <vector>

namespace platform::display {

// True when the focus is on one of `ours` (or a window manager's frame
// around one), on the keeper, or on nobody's window: none, the root, the
// window manager's own no-focus window, or the pointer's window under
// PointerRoot when that is ours or none.
bool holds_keyboard(Display* dpy, const std::vector<Window>& ours, Window keeper);
// True when the focus is on a window of the program this one was started
// from: the terminal named by WINDOWID (or its frame), or a window whose
// _NET_WM_PID is this process's parent or an ancestor of it.
bool focus_on_starter(Display* dpy);
// The top-level window (a child of the root: a window manager's frame, or
// the window itself) that holds the focus; None when no window does.
Window focused_top_level(Display* dpy);
// The unseen window that keeps the focus between windows (made once).
Window focus_keeper(Display* dpy);
// Tells the window manager not to give a new window the focus.
void ask_no_focus_on_map(Display* dpy, Window xid);

}  // namespace platform::display
