/*
 * Asks the X server, afresh at each call, where the input focus is and whether that place belongs
 * to this program, to the program that started it, or to nobody. The questions rest on two walks:
 * up the window tree from a window to the root, because window managers put frames around windows,
 * and up the process tree through /proc. A focus of PointerRoot or the root is no real holder and
 * is resolved to the window under the pointer. The only state kept is the keeper window, made on
 * the first call for it.
 */
#include "platform/display/x11_keyboard_owner.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform::display {

namespace {

// The window a window manager names as its own (_NET_SUPPORTING_WM_CHECK):
// where openbox puts the focus when no window has it.
Window wm_check_window(Display* dpy) {
  // True means "only if it exists": the atom is not created, and None tells that no client has
  // ever used the name.
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  if (!check) return None;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window w = None;
  // Xlib hands out format-32 data as an array of long, 8 bytes each on 64-bit Linux, so the value
  // is read as unsigned long and not as a 32-bit integer.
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
    // The walk goes up from our window, not down from `w`, and stops before the root, so the root
    // never counts as a frame of ours.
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

// `w` and its ancestors below the root, `w` first.
std::vector<Window> up_to_root(Display* dpy, Window w) {
  std::vector<Window> chain;
  Window root = DefaultRootWindow(dpy);
  // PointerRoot is a constant and no window, so it must not be given to XQueryTree.
  while (w && w != root && w != PointerRoot) {
    chain.push_back(w);
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &r, &parent, &children, &n)) break;
    if (children) XFree(children);
    w = parent;
  }
  return chain;
}

// This process's parent and its ancestors (from /proc).
std::vector<long> ancestors() {
  std::vector<long> out;
  // Stops at process 1 or at a parent of 0; the cap of 64 ends the walk in any case.
  for (long pid = static_cast<long>(::getppid()); pid > 1 && out.size() < 64;) {
    out.push_back(pid);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) break;
    // The command may hold blanks and parentheses: the fields go on after
    // the last ')'.
    size_t close = line.rfind(')');
    // For "70 (a) b) S 45 ..." the text after the last ')' is " S 45 ...", which gives state S and
    // parent 45.
    if (close == std::string::npos) break;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(rest >> state >> parent)) break;
    pid = parent;
  }
  return out;
}

// The client sets this property on its own window, so a frame often has none and gives 0; callers
// therefore ask along a whole chain of windows.
long wm_pid(Display* dpy, Window w) {
  Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", True);
  if (!pid_atom) return 0;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// The window keys go to: the focus, or under PointerRoot the top-level
// window under the pointer; None for none.
Window focus_window(Display* dpy) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  Window root = DefaultRootWindow(dpy);
  // A focus of None is returned as it is. Only the root and PointerRoot go on to the pointer.
  if (focus != PointerRoot && focus != root) return focus;
  Window r = 0, child = None;
  int rx = 0, ry = 0, x = 0, y = 0;
  unsigned mask = 0;
  // Fails when the pointer is on another screen. Over the bare root it succeeds with `child` None,
  // so both cases mean no window.
  if (!XQueryPointer(dpy, root, &r, &child, &rx, &ry, &x, &y, &mask)) return None;
  return child;
}

}  // namespace

bool focus_on_starter(Display* dpy) {
  Window focus = focus_window(dpy);
  if (focus == None) return false;
  std::vector<Window> chain = up_to_root(dpy, focus);
  if (const char* id = std::getenv("WINDOWID"); id && *id) {
    // Base 0 takes the number as decimal or, with 0x, as hexadecimal: "0x1a" gives 26.
    Window terminal = static_cast<Window>(std::strtoul(id, nullptr, 0));
    if (std::find(chain.begin(), chain.end(), terminal) != chain.end()) return true;
    // The focus on the terminal's frame.
    std::vector<Window> terminal_chain = up_to_root(dpy, terminal);
    if (std::find(terminal_chain.begin(), terminal_chain.end(), focus) != terminal_chain.end()) return true;
  }
  // Reached only when WINDOWID is missing or did not match. Each window from the focus up to the
  // frame is tried, since the process id may stand on any of them.
  std::vector<long> mine = ancestors();
  for (Window w : chain) {
    long pid = wm_pid(dpy, w);
    if (pid > 0 && std::find(mine.begin(), mine.end(), pid) != mine.end()) return true;
  }
  return false;
}

Window focused_top_level(Display* dpy) {
  Window focus = focus_window(dpy);
  if (focus == None) return None;
  std::vector<Window> chain = up_to_root(dpy, focus);
  // The chain stops short of the root, so its last entry is the root's child.
  return chain.empty() ? None : chain.back();
}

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
  // wm_check_window() may give None, but a focus of None has returned above, so the two cannot
  // match by accident.
  if (focus == wm_check_window(dpy)) return true;
  return ours_or_frame(dpy, focus, ours);
}

Window focus_keeper(Display* dpy) {
  // The initializer runs once, with the display of the first call; later calls get the same window
  // back.
  static Window keeper = [dpy] {
    XSetWindowAttributes a{};
    // Override-redirect keeps the window manager from framing or placing it, and InputOnly means
    // it has nothing to draw. It must be mapped all the same, as X gives the focus only to
    // viewable windows.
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
  // A user time of 0 is the window manager convention for "no focus on mapping", so it has to be
  // set before the window is mapped. Format 32 wants a long here too.
  long zero = 0;
  XChangeProperty(dpy, xid, XInternAtom(dpy, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&zero), 1);
}

}  // namespace platform::display
