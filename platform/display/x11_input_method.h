// The X input method (XIM) and its input contexts, one per X window. The
// input method server is another program and may end at any time: its
// end drops the contexts and keys are read directly, and a server that
// comes (back) later is taken up again.
#pragma once
#include <X11/Xlib.h>

namespace platform::display {

// Opens the input method when a server runs (XMODIFIERS), else waits for
// one to start.
void open_input_method(Display* dpy);
// An input context for the window (and on every later server), and none.
void attach_input_context(Window xid);
void detach_input_context(Window xid);
// The window's input context; null while no server serves it.
XIC input_context_of(Window xid);
// XFilterEvent, except that a key the server never answers because it
// ended meanwhile is not kept from the program: false then.
bool filter_through_input_method(XEvent& ev);

// True while an input method server serves the windows.
bool input_method_open();
// True while a key waits for the server's answer.
bool input_method_waiting();
// The connection a watcher of the server's end reads: losing it (the X
// server went away) ends that watcher, not the program.
bool is_input_method_watch_connection(Display* dpy);

}  // namespace platform::display
