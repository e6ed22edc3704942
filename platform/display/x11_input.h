// Key, text and mouse events of the X windows into the platform's input.
#pragma once
#include <X11/Xlib.h>

#include "platform/win/types.h"

namespace platform::display {

// Opens the X input method when one runs (XMODIFIERS); keys are read
// directly otherwise.
void open_input(Display* dpy);
void attach_input(Window xid);  // an input context for the window
void detach_input(Window xid);
// One key, button or focus event of the X window that shows `top`.
void handle_input(XEvent& ev, HWND top);

}  // namespace platform::display
