// Connections that helper threads open beside the program's own (the key
// record, the input method's watcher). The server's loss ends only the
// thread reading such a connection: the program learns of it on its own
// connection and ends there, saying why.
#pragma once
#include <X11/Xlib.h>

namespace platform::display {

// Opens a side connection; `on_lost` (may be null) runs on the reading
// thread when the server goes, just before that thread ends. Null when the
// display cannot be reached.
Display* open_side_connection(const char* display_name, void (*on_lost)());
// Closes one that is still open.
void close_side_connection(Display* dpy);
// True for a connection opened above and not yet closed.
bool is_side_connection(Display* dpy);

}  // namespace platform::display
