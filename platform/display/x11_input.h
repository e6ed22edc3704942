// Key, text and mouse events of the X windows into the platform's input.
#pragma once
#include <X11/Xlib.h>

#include "platform/win/types.h"

namespace platform::display {

// One key, button or focus event of the X window that shows `top`.
void handle_input(XEvent& ev, HWND top);

}  // namespace platform::display
