// Window rectangles and positions. A child's rectangle is kept in its
// parent's client coordinates, a top-level window's in screen coordinates;
// the client area is the rectangle less the frame, caption, edges and
// scroll bars that the styles ask for (system_metrics.h).
#pragma once
#include "platform/win/types.h"

namespace platform::win {

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// In screen coordinates.
bool get_window_rect(HWND wnd, RECT* rect);
// Always at (0, 0): the client area's size.
bool get_client_rect(HWND wnd, RECT* rect);
bool client_to_screen(HWND wnd, POINT* pt);
bool screen_to_client(HWND wnd, POINT* pt);
// From the client coordinates of `from` to those of `to` (0: the screen).
void map_window_points(HWND from, HWND to, POINT* pts, int count);
// Grows a client rectangle by the frame of a window with these styles.
void adjust_window_rect(RECT* rect, DWORD style, DWORD ex_style);

// Sends WM_WINDOWPOSCHANGING (whose handler may change the WINDOWPOS, flags
// included), applies it, then sends WM_WINDOWPOSCHANGED with the flags of
// what really changed; its default handling sends WM_MOVE and WM_SIZE. x, y
// are in the parent's client coordinates (screen for a top-level window).
// Does not activate.
bool set_window_pos(HWND wnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
bool move_window(HWND wnd, int x, int y, int cx, int cy, bool repaint);
bool bring_window_to_top(HWND wnd);

// The visible, enabled-or-not child of `parent` under a point in its client
// coordinates (the deepest one), or `parent` itself.
HWND child_window_from_point(HWND parent, POINT pt);

}  // namespace platform::win
