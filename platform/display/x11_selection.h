// The clipboard's text as the desktop's CLIPBOARD selection, both ways:
// text put on the clipboard here is offered to other programs (as UTF-8);
// when one of our windows gets the focus and another program owns the
// selection, its text is fetched and put on the clipboard here.
#pragma once
#include <X11/Xlib.h>

namespace platform::display {

void start_selection_bridge(Display* dpy);
// Offers the clipboard's text when it changed since the last look.
void offer_clipboard_text();
// Asks the selection's owner for its text (answered by an event).
void fetch_desktop_text();
// Selection events; true when the event was one.
bool handle_selection_event(XEvent& ev);

}  // namespace platform::display
