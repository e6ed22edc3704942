// The X input method (XIM) and its input contexts, one per X window. The
// input method server is another program and may end or hang at any
// time: every call into it goes through one guard, so that its end, or a
// wait for it longer than the answer limit (YORB_IM_ANSWER_LIMIT_MS,
// 5 s), frees a call waiting for it; the contexts are then dropped and
// keys are read directly, and a server that comes (back) later, or a
// hung one that answers again, is taken up again.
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
// ended meanwhile is not kept from the program: false then. Also takes
// the input method's own messages to the program.
bool filter_through_input_method(XEvent& ev);
// The window's context told that the window has the focus, or no longer.
void input_method_focus(Window xid, bool focused);
// Xutf8LookupString on the window's context; the key read directly (its
// symbol, and its ASCII text) when the server ended meanwhile.
int input_method_lookup(XIC ic, XKeyEvent& ev, char* buf, int size, KeySym* keysym, Status* status);

// True while an input method server serves the windows.
bool input_method_open();
// How many servers were taken up so far (a new one may follow the end of
// the last between two looks at input_method_open).
int input_method_servers_taken_up();
// True while a key waits for the server's answer.
bool input_method_waiting();
// True while any call into the input method runs (a key, a focus change,
// a context made or destroyed).
bool input_method_calling();

}  // namespace platform::display
