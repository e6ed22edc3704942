// Key symbols as the keys were sent. Programs that type (xdotool, remote
// desktops, on-screen keyboards) bind a missing key symbol to a spare key
// code for one key and take it back right after: a key looked up when the
// program gets round to it finds the code bound to something else, or to
// nothing. The server's record of what its clients asked (the RECORD
// extension) gives every change of the keyboard mapping and every key in
// the order the server took them: each key is looked up in the mapping of
// its moment.
#pragma once
#include <X11/Xlib.h>

namespace platform::display {

// Starts the record on the display (once); without the extension nothing
// changes.
void start_key_record(const char* display_name);
// The key symbol `ev` had when it was sent, where some program rebound its
// key code meanwhile; false for keys of codes nobody rebound (the caller
// looks them up itself, modifiers and all).
bool keysym_as_sent(const XKeyEvent& ev, KeySym* keysym);

}  // namespace platform::display
