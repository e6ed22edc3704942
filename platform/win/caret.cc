// The thread's caret.
#include "platform/win/caret.h"

#include "platform/win/window.h"

namespace platform::win {
namespace {

struct Caret {
  CaretState state;
  // A new caret starts hidden. Each hide needs its own show: after create, hide and show the count
  // is 1, and one more show makes it visible.
  int hide_count = 1;
};

thread_local Caret t_caret;

// An owner of 0 stands for whichever window has the caret.
bool owns(HWND owner) { return t_caret.state.owner != 0 && (owner == 0 || owner == t_caret.state.owner); }

}  // namespace

bool create_caret(HWND owner, int width, int height) {
  if (!is_window(owner)) return false;
  // Replaces any earlier caret, its position and hide count included.
  t_caret = Caret{};
  t_caret.state.owner = owner;
  t_caret.state.width = width;
  t_caret.state.height = height;
  return true;
}

bool destroy_caret() {
  bool had = t_caret.state.owner != 0;
  t_caret = Caret{};
  return had;
}

bool show_caret(HWND owner) {
  if (!owns(owner)) return false;
  if (t_caret.hide_count > 0) --t_caret.hide_count;
  t_caret.state.visible = t_caret.hide_count == 0;
  return true;
}

bool hide_caret(HWND owner) {
  if (!owns(owner)) return false;
  ++t_caret.hide_count;
  t_caret.state.visible = false;
  return true;
}

bool set_caret_pos(int x, int y) {
  if (!t_caret.state.owner) return false;
  t_caret.state.pos = {x, y};
  return true;
}

bool get_caret_pos(POINT* pt) {
  if (!t_caret.state.owner) return false;
  *pt = t_caret.state.pos;
  return true;
}

CaretState caret_state() {
  // A caret whose window is gone is dropped here, when the state is asked for.
  if (t_caret.state.owner && !is_window(t_caret.state.owner)) t_caret = Caret{};
  return t_caret.state;
}

}  // namespace platform::win
