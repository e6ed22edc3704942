// Composing a top-level window and its children onto a cairo context of
// the window's full size (frame and caption included).
#pragma once
#include <cairo.h>

#include "platform/win/types.h"

namespace platform::display {

// `keyboard`: the program holds the keyboard; without it no caption is
// drawn active.
void compose_window(cairo_t* cr, HWND top, bool keyboard = true);

// A combo box's dropped list, which has no window: the desktop draws it
// over the top-level window, under the box (over it where the window has
// no room below), and takes the clicks there.
struct DroppedList {
  HWND combo = 0;   // 0: no list of the window is dropped
  RECT place{};     // in the top-level window's rectangle, border included
  int first = 0;    // the item in the first row
  int rows = 0;
  int row = 1;      // pixels per row; the rows start 1 pixel inside
};
DroppedList dropped_list(HWND top);

}  // namespace platform::display
