// The X11 display front end. It starts itself when the platform library
// loads and DISPLAY is set; it connects on the first wait of the thread
// that has top-level windows. A program whose named server cannot be
// reached (none there, or it went away during the start) says so on
// standard error and ends with exit code 1.
#pragma once
#include <string>

#include "platform/win/types.h"

namespace platform::display {

// Before any other call of Xlib, on whichever thread comes first:
// Xlib's thread locks and the program's handlers of a lost server.
void prepare_xlib();
// True once connected to an X server.
bool display_connected();
// The X window id that shows a top-level window (0: none, or no display).
unsigned long x_window_of(HWND top);

}  // namespace platform::display
