/*
 * Plays a second X client over a connection of its own, with its own window, focus and grabs.
 * Requests that change focus, grab or key bindings end in XSync, which returns once the server has
 * handled them. Events wait on the connection until typed() or keys() calls read(), which adds to
 * m_typed and m_keys together.
 */
#include "tests/support/other_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace testsupport {

OtherClient::OtherClient(const std::string& display) {
  m_dpy = XOpenDisplay(display.c_str());
  // connected() stays false then, and the methods that talk to the server must not be called.
  if (!m_dpy) return;
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(m_dpy, DefaultScreen(m_dpy));
  a.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  m_window = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), 520, 380, 200, 150, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &a);
  XStoreName(m_dpy, m_window, "other program");
  XMapRaised(m_dpy, m_window);
  XFlush(m_dpy);
}

OtherClient::~OtherClient() {
  if (m_dpy) XCloseDisplay(m_dpy);
}

bool OtherClient::shown() {
  XWindowAttributes a{};
  return XGetWindowAttributes(m_dpy, m_window, &a) && a.map_state == IsViewable;
}

void OtherClient::take_focus() {
  XRaiseWindow(m_dpy, m_window);
  // The window must be viewable, or the server answers BadMatch: wait for shown() first.
  XSetInputFocus(m_dpy, m_window, RevertToParent, CurrentTime);
  XSync(m_dpy, False);
}

bool OtherClient::grab_keyboard() {
  bool ok = XGrabKeyboard(m_dpy, m_window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  XSync(m_dpy, False);
  return ok;
}

void OtherClient::ungrab_keyboard() {
  XUngrabKeyboard(m_dpy, CurrentTime);
  XSync(m_dpy, False);
}

void OtherClient::read() {
  while (XPending(m_dpy)) {
    XEvent ev;
    XNextEvent(m_dpy, &ev);
    // Xlib keeps its own copy of the key map; without the refresh, keys struck after a rebind
    // would be looked up in the old one.
    if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
    if (ev.type != KeyPress && ev.type != KeyRelease) continue;
    // Presses and releases both count: a key pressed and let go adds 2 here, but at most one
    // character below.
    ++m_keys;
    if (ev.type != KeyPress) continue;
    char buf[8];
    KeySym ks = NoSymbol;
    int n = XLookupString(&ev.xkey, buf, sizeof buf, &ks, nullptr);
    if (ks == XK_Return)
      m_typed += '\r';
    else if (n == 1)
      m_typed += buf[0];
  }
}

const std::string& OtherClient::typed() {
  read();
  return m_typed;
}

int OtherClient::keys() {
  read();
  return m_keys;
}

void OtherClient::rebind(unsigned keycode, unsigned long keysym) {
  KeySym sym = keysym;
  XChangeKeyboardMapping(m_dpy, static_cast<int>(keycode), 1, &sym, 1);
  XSync(m_dpy, False);
}

unsigned OtherClient::keycode_of(unsigned long keysym) { return XKeysymToKeycode(m_dpy, keysym); }

}  // namespace testsupport
