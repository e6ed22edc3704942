// Window and client rectangles, coordinate mapping and positioning.
#include "platform/win/geometry.h"

#include <algorithm>

#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {

using detail::lock_table;
using detail::lookup;

namespace {

// Thickness of the non-client area on each side. The frame kinds exclude one another, the thickest
// style being tested first, while the edge, caption and scroll bars add up. With a dialog frame of
// 3, a caption of 18 and no edge, the top is 21 and the other sides 3.
RECT nonclient(DWORD style, DWORD ex_style) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = get_system_metrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    frame = get_system_metrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = get_system_metrics(SM_CXBORDER);
  int edge = (ex_style & WS_EX_CLIENTEDGE) ? get_system_metrics(SM_CXEDGE) : (ex_style & WS_EX_STATICEDGE) ? 1 : 0;
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a window with
  // just a border would otherwise count as captioned.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? get_system_metrics(SM_CYCAPTION) : 0;
  RECT r{frame + edge, frame + edge + caption, frame + edge, frame + edge};
  if (style & WS_VSCROLL) r.right += get_system_metrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += get_system_metrics(SM_CYHSCROLL);
  return r;
}

// Screen position of a window's top-left corner and of its client origin;
// under the table lock.
bool origins(HWND wnd, POINT* window, POINT* client) {
  if (wnd == detail::kDesktopWindow) {
    *window = *client = {0, 0};
    return true;
  }
  auto w = lookup(wnd);
  if (!w) return false;
  POINT base{0, 0}, unused;
  // A window's rectangle is relative to its parent's client area, so the parent's client origin is
  // worked out first, up to the top. A missing ancestor makes the whole call fail.
  if (w->parent && !origins(w->parent, &unused, &base)) return false;
  RECT nc = nonclient(w->style, w->ex_style);
  *window = {base.x + w->rect.left, base.y + w->rect.top};
  *client = {window->x + nc.left, window->y + nc.top};
  return true;
}

void restack(std::vector<HWND>& list, HWND wnd, HWND after) {
  auto it = std::find(list.begin(), list.end(), wnd);
  if (it == list.end()) return;
  // Removed before `after` is looked up, so the position found is valid for the insertion. The
  // front of the list is the top; an `after` that is not in it also puts the window there.
  list.erase(it);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(list.begin(), wnd);
  } else if (after == HWND_BOTTOM) {
    list.push_back(wnd);
  } else {
    auto at = std::find(list.begin(), list.end(), after);
    list.insert(at == list.end() ? list.begin() : at + 1, wnd);
  }
}

}  // namespace

bool get_window_rect(HWND wnd, RECT* rect) {
  auto lock = lock_table();
  if (wnd == detail::kDesktopWindow) {
    *rect = {0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN)};
    return true;
  }
  POINT window, client;
  if (!origins(wnd, &window, &client)) return false;
  auto w = lookup(wnd);
  *rect = {window.x, window.y, window.x + (w->rect.right - w->rect.left), window.y + (w->rect.bottom - w->rect.top)};
  return true;
}

bool get_client_rect(HWND wnd, RECT* rect) {
  auto lock = lock_table();
  // The nested call takes the table lock again on the same thread, so that lock has to allow
  // re-entry.
  if (wnd == detail::kDesktopWindow) return get_window_rect(wnd, rect);
  auto w = lookup(wnd);
  if (!w) return false;
  RECT nc = nonclient(w->style, w->ex_style);
  LONG width = (w->rect.right - w->rect.left) - nc.left - nc.right;
  LONG height = (w->rect.bottom - w->rect.top) - nc.top - nc.bottom;
  *rect = {0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return true;
}

bool client_to_screen(HWND wnd, POINT* pt) {
  auto lock = lock_table();
  POINT window, client;
  if (!origins(wnd, &window, &client)) return false;
  pt->x += client.x;
  pt->y += client.y;
  return true;
}

bool screen_to_client(HWND wnd, POINT* pt) {
  auto lock = lock_table();
  POINT window, client;
  if (!origins(wnd, &window, &client)) return false;
  pt->x -= client.x;
  pt->y -= client.y;
  return true;
}

void map_window_points(HWND from, HWND to, POINT* pts, int count) {
  for (int i = 0; i < count; ++i) {
    // Points go through screen coordinates, and a zero handle on either side stands for the
    // screen. An unknown window leaves its step out without any report.
    if (from) client_to_screen(from, &pts[i]);
    if (to) screen_to_client(to, &pts[i]);
  }
}

// The reverse of get_client_rect: from a wanted client area to the window around it.
void adjust_window_rect(RECT* rect, DWORD style, DWORD ex_style) {
  RECT nc = nonclient(style, ex_style);
  rect->left -= nc.left;
  rect->top -= nc.top;
  rect->right += nc.right;
  rect->bottom += nc.bottom;
}

bool set_window_pos(HWND wnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  auto w = lookup(wnd);
  if (!w) return false;
  WINDOWPOS pos{wnd, insert_after, x, y, cx, cy, flags};
  // Sent without the lock held. The handler may rewrite `pos`, so from here on its fields are used
  // and not the parameters.
  send_message(wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // Starts as nothing changed; a bit is cleared only when the position or size really differs.
  UINT changed = SWP_NOMOVE | SWP_NOSIZE;
  {
    auto lock = lock_table();
    // The handler may have destroyed the window.
    if (!lookup(wnd)) return false;
    RECT& r = w->rect;
    LONG width = r.right - r.left, height = r.bottom - r.top;
    // The move keeps the old size, and the resize below then works from the new corner, so the two
    // can be combined.
    if (!(pos.flags & SWP_NOMOVE) && (pos.x != r.left || pos.y != r.top)) {
      r = {pos.x, pos.y, pos.x + width, pos.y + height};
      changed &= ~SWP_NOMOVE;
    }
    if (!(pos.flags & SWP_NOSIZE) && (pos.cx != width || pos.cy != height)) {
      r.right = r.left + pos.cx;
      r.bottom = r.top + pos.cy;
      changed &= ~SWP_NOSIZE;
    }
    if (!(pos.flags & SWP_NOZORDER)) {
      auto& t = detail::table();
      restack(w->parent ? t.windows[w->parent]->children : t.top_levels, wnd, pos.hwndInsertAfter);
    }
  }
  // Showing and hiding wait until the lock is released.
  if (pos.flags & SWP_SHOWWINDOW) show_window(wnd, SW_SHOWNA);
  if (pos.flags & SWP_HIDEWINDOW) show_window(wnd, SW_HIDE);
  // WM_WINDOWPOSCHANGED reports what really happened: moving a window to where it already stands
  // still carries SWP_NOMOVE.
  pos.flags = (pos.flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | changed;
  send_message(wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if ((changed & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && !(pos.flags & SWP_NOREDRAW))
    invalidate(wnd);
  return true;
}

bool move_window(HWND wnd, int x, int y, int cx, int cy, bool repaint) {
  return set_window_pos(wnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool bring_window_to_top(HWND wnd) { return set_window_pos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND child_window_from_point(HWND parent, POINT pt) {
  POINT screen = pt;
  if (!client_to_screen(parent, &screen)) return 0;
  // The point is not tested against `parent` itself, so one outside it returns `parent`.
  HWND found = parent;
  for (;;) {
    HWND deeper = 0;
    for (HWND c : child_windows(found)) {
      RECT r;
      if (!is_window_visible(c) || !get_window_rect(c, &r)) continue;
      // Right and bottom edges are exclusive, so adjoining controls do not both claim a point.
      // Where children overlap, the first in the list wins; disabled ones count too.
      if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
        deeper = c;
        break;
      }
    }
    if (!deeper) return found;
    found = deeper;
  }
}

}  // namespace platform::win
