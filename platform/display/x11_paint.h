// Composing a top-level window and its children onto a cairo context of
// the window's full size (frame and caption included).
#pragma once
#include <cairo.h>

#include "platform/win/types.h"

namespace platform::display {

void compose_window(cairo_t* cr, HWND top);

}  // namespace platform::display
