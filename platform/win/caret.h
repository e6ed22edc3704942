// The caret: one per thread, owned by a window, with a size, a position in
// the owner's client coordinates and a hide count (shown at count 0).
// Nothing draws it headless; tests and the display front end read it.
#pragma once
#include "platform/win/types.h"

namespace platform::win {

struct CaretState {
  HWND owner = 0;  // 0: no caret
  int width = 0;
  int height = 0;
  POINT pos{0, 0};
  bool visible = false;
};

// Replaces the thread's caret (destroying the previous one); hidden.
bool create_caret(HWND owner, int width, int height);
bool destroy_caret();
// Only for the caret's owner (0: the thread's caret).
bool show_caret(HWND owner);
bool hide_caret(HWND owner);
bool set_caret_pos(int x, int y);
bool get_caret_pos(POINT* pt);
CaretState caret_state();

}  // namespace platform::win
