#include "platform/display/x11_keyboard_owner.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform::display {

namespace {

// The window a window manager names as its own (_NET_SUPPORTING_WM_CHECK):
// where openbox puts the focus when no window has it.
Window wm_check_window(Display* dpy) {
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  if (!check) return None;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window w = None;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                         &data) == Success && data && format == 32 && n == 1)
    w = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return w;
}

// `w` is one of ours, or an ancestor below the root of one of ours (a
// window manager's frame).
bool ours_or_frame(Display* dpy, Window w, const std::vector<Window>& ours) {
  if (std::find(ours.begin(), ours.end(), w) != ours.end()) return true;
  Window root = DefaultRootWindow(dpy);
  for (Window mine : ours) {
    for (Window at = mine; at && at != root;) {
      if (at == w) return true;
      Window r = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy, at, &r, &parent, &children, &n)) break;
      if (children) XFree(children);
      at = parent;
    }
  }
  return false;
}

}  // namespace

bool holds_keyboard(Display* dpy, const std::vector<Window>& ours, Window keeper) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  Window root = DefaultRootWindow(dpy);
  if (focus == None) return true;
  if (focus == PointerRoot || focus == root) {
    // Keys go to the window under the pointer.
    Window r = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, root, &r, &child, &rx, &ry, &x, &y, &mask) || child == None) return true;
    return child == keeper || ours_or_frame(dpy, child, ours);
  }
  if (focus == keeper) return true;
  if (focus == wm_check_window(dpy)) return true;
  return ours_or_frame(dpy, focus, ours);
}

Window focus_keeper(Display* dpy) {
  static Window keeper = [dpy] {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                             CWOverrideRedirect | CWEventMask, &a);
    XMapWindow(dpy, w);
    return w;
  }();
  return keeper;
}

void ask_no_focus_on_map(Display* dpy, Window xid) {
  long zero = 0;
  XChangeProperty(dpy, xid, XInternAtom(dpy, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&zero), 1);
}

}  // namespace platform::display
