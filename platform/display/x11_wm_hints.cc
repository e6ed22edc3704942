#include "platform/display/x11_wm_hints.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace platform::display {

namespace win = platform::win;

namespace {

Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// The Motif hints' functions and decorations.
constexpr long kMwmFunctions = 1, kMwmDecorations = 2;
constexpr long kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncMaximize = 16, kMwmFuncClose = 32;

}  // namespace

void set_wm_geometry(Display* dpy, Window xid, const RECT& r) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PPosition | USPosition | PSize | PMinSize | PMaxSize | PWinGravity;
  hints->x = r.left;
  hints->y = r.top;
  hints->width = hints->min_width = hints->max_width = std::max<LONG>(1, r.right - r.left);
  hints->height = hints->min_height = hints->max_height = std::max<LONG>(1, r.bottom - r.top);
  hints->win_gravity = StaticGravity;  // the place is the window's own, not its frame's
  XSetWMNormalHints(dpy, xid, hints);
  XFree(hints);
}

void set_wm_hints(Display* dpy, Window xid, HWND top, Window owner) {
  DWORD style = static_cast<DWORD>(win::get_window_long(top, win::GWL_STYLE));
  // The window draws its own caption and frame; the window manager may
  // move it (the window system decides whether it stays there), never
  // resize it, and minimise, maximise or close it as its styles allow.
  long functions = kMwmFuncMove;
  if (style & win::WS_MINIMIZEBOX) functions |= kMwmFuncMinimize;
  if (style & win::WS_MAXIMIZEBOX) functions |= kMwmFuncMaximize;
  if (style & win::WS_SYSMENU) functions |= kMwmFuncClose;
  long motif[5] = {kMwmFunctions | kMwmDecorations, functions, 0, 0, 0};
  Atom mwm = atom(dpy, "_MOTIF_WM_HINTS");
  XChangeProperty(dpy, xid, mwm, mwm, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
  Atom type = atom(dpy, owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(dpy, xid, atom(dpy, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (owner) XSetTransientForHint(dpy, xid, owner);
  XClassHint cls{const_cast<char*>("yorb"), const_cast<char*>("Yorb")};
  XSetClassHint(dpy, xid, &cls);
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(dpy, xid, &wm);
}

bool wm_iconic(Display* dpy, Window xid) {
  Atom state = atom(dpy, "WM_STATE"), type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = XGetWindowProperty(dpy, xid, state, 0, 2, False, state, &type, &format, &n, &after, &data) == Success &&
                data && format == 32 && n >= 1 && reinterpret_cast<long*>(data)[0] == IconicState;
  if (data) XFree(data);
  return iconic;
}

}  // namespace platform::display
