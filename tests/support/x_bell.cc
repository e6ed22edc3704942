/*
 * Subscribes to the server's bell events on a connection of its own and adds them up whenever it
 * is asked; if the set-up failed, the count stays 0.
 */
#include "tests/support/x_bell.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace testsupport {

XBellWatch::XBellWatch(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &m_event_base, &error_base, &major, &minor) ||
      !XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
    XCloseDisplay(d);
    return;
  }
  // Waits until the server has handled the subscription, so a bell rung after construction is not
  // missed.
  XSync(d, False);
  m_dpy = d;
}

XBellWatch::~XBellWatch() {
  if (m_dpy) XCloseDisplay(m_dpy);
}

int XBellWatch::rung() {
  if (!m_dpy) return 0;
  while (XPending(m_dpy)) {
    XEvent ev;
    XNextEvent(m_dpy, &ev);
    // Keyboard extension events share one type number; xkb_type tells them apart.
    if (ev.type == m_event_base && reinterpret_cast<XkbAnyEvent&>(ev).xkb_type == XkbBellNotify) ++m_rung;
  }
  return m_rung;
}

}  // namespace testsupport
