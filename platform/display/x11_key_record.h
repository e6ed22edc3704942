// Key symbols as the keys were sent. Programs that type (xdotool, remote
// desktops, on-screen keyboards) bind a missing key symbol to a spare key
// code for one key and take it back right after: a key looked up when the
// program gets round to it finds the code bound to something else, or to
// nothing. The server's record (the RECORD extension) of every client's
// keyboard-mapping changes and of the keys it delivered to this program,
// in the server's order, gives each key the mapping of its moment. Keys
// typed into other programs are never recorded. Without the extension a
// mapping change is read from the server when its note reaches the
// program.
#pragma once
#include <X11/Xlib.h>

#include <cstddef>

namespace platform::display {

// Starts the record of `program`'s keys (once); without the extension
// the mapping notes are followed instead.
void start_key_record(Display* program);
// Asks the server for the notes of keyboard-mapping changes (XKB's map
// notes; without XKB the core MappingNotify comes anyway).
void watch_mapping_changes(Display* dpy);
// Every event the program reads: true when `ev` was a mapping note, which
// (without the record) reads the mapping of the codes it names.
bool follow_mapping_change(Display* dpy, const XEvent& ev);
// Every key event the program reads off its connection (`dpy`), before
// the input method sees it: its report is taken, waiting only while the
// record has not yet passed the keys the server delivered so far.
void note_key_read(Display* dpy, const XKeyEvent& ev);
// The key symbol `ev` had when it was sent, where some program rebound its
// key code; false for keys of codes nobody rebound (the caller looks them
// up itself, modifiers and all). Never waits: a key read has its report
// taken already.
bool keysym_as_sent(const XKeyEvent& ev, KeySym* keysym);
// What the record has held: key events reported, those kept now (the
// program's own, not yet looked up), keys read that had no report, and
// whether the record runs.
struct KeyRecordHeld {
  size_t keys_reported, keys_kept, keys_unreported;
  bool recording;
};
KeyRecordHeld key_record_held();

}  // namespace platform::display
