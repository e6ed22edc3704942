// The CLIPBOARD bridge. Our side owns the selection through a hidden
// window of its own; what it offers is the text the clipboard held when
// it was last looked at.
#include "platform/display/x11_selection.h"

#include <X11/Xatom.h>

#include <optional>
#include <string>

#include "platform/codepage/utf8.h"
#include "platform/win/clipboard.h"

namespace platform::display {

namespace win = platform::win;

namespace {

// The one state all functions here share. A null `dpy` means the bridge has not been started, and
// the public functions then do nothing.
struct Bridge {
  Display* dpy = nullptr;
  Window own = 0;
  Atom clipboard = 0, utf8 = 0, targets = 0, property = 0, text = 0;
  // Kept apart from `last_seen`, which also takes in text fetched from the desktop: `offered`
  // changes only when we claim the selection.
  std::string offered;      // Shift-JIS, as the clipboard holds it
  std::string last_seen;    // the clipboard text at the last look
  bool owner = false;
};

Bridge& bridge() {
  static Bridge b;
  return b;
}

// Tells two cases apart: nullopt when the clipboard could not be opened, and an empty string when
// it was opened but holds no text.
std::optional<std::string> clipboard_text() {
  if (!win::open_clipboard(0)) return std::nullopt;
  auto t = win::get_clipboard_text();
  win::close_clipboard();
  return t ? t : std::optional<std::string>(std::string());
}

// A reply goes out in every case, as the asking program waits for one. A property of None in it
// means refused, and it stays so unless a branch below has stored the data.
void answer_request(Bridge& b, XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = req.display;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  reply.property = None;
  // Old clients may name no property; the convention is then to use the target's name.
  Atom prop = req.property != None ? req.property : req.target;
  if (req.selection == b.clipboard && b.owner) {
    if (req.target == b.targets) {
      Atom list[] = {b.targets, b.utf8, XA_STRING, b.text};
      XChangeProperty(b.dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 4);
      reply.property = prop;
    } else if (req.target == b.utf8 || req.target == XA_STRING || req.target == b.text) {
      std::string utf = platform::codepage::to_utf8(b.offered);
      // TEXT lets the owner choose the encoding, so the data is marked as UTF8_STRING; other
      // targets get their own name as the type.
      XChangeProperty(b.dpy, req.requestor, prop, req.target == b.text ? b.utf8 : req.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf.data()), static_cast<int>(utf.size()));
      reply.property = prop;
    }
  }
  // Sent only after the property is written, because the asking program reads it as soon as this
  // event comes.
  XSendEvent(b.dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  XFlush(b.dpy);
}

void take_fetched(Bridge& b, XSelectionEvent& ev) {
  // The owner could not give the text in the form asked for.
  if (ev.property == None) return;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so this reads up to 4 MiB. True deletes the property once it
  // has been read to its end, which leaves it free for the next fetch.
  if (XGetWindowProperty(b.dpy, b.own, b.property, 0, 4 * 1024 * 1024 / 4, True, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success)
    return;
  if (data && format == 8) {
    std::string sjis = platform::codepage::from_utf8(std::string(reinterpret_cast<char*>(data), count));
    if (sjis != b.last_seen && win::open_clipboard(0)) {
      win::empty_clipboard();
      win::set_clipboard_text(sjis);
      win::close_clipboard();
      // Marks the fetched text as seen; otherwise offer_clipboard_text() would take it for new
      // text of ours and claim the selection from its owner.
      b.last_seen = sjis;
    }
  }
  if (data) XFree(data);
}

}  // namespace

void start_selection_bridge(Display* dpy) {
  Bridge& b = bridge();
  b.dpy = dpy;
  b.own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  b.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  b.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  b.targets = XInternAtom(dpy, "TARGETS", False);
  b.text = XInternAtom(dpy, "TEXT", False);
  b.property = XInternAtom(dpy, "YORB_CLIPBOARD", False);
  // Text already there at the start counts as seen and is not offered until it changes.
  if (auto t = clipboard_text()) b.last_seen = *t;
}

void offer_clipboard_text() {
  Bridge& b = bridge();
  if (!b.dpy) return;
  auto t = clipboard_text();
  if (!t || *t == b.last_seen) return;
  b.last_seen = *t;
  // An emptied clipboard is noted but claims nothing, and an earlier offer stays as it was.
  if (t->empty()) return;
  b.offered = *t;
  XSetSelectionOwner(b.dpy, b.clipboard, b.own, CurrentTime);
  // The server may ignore the claim, so ownership is believed only when it names our window.
  b.owner = XGetSelectionOwner(b.dpy, b.clipboard) == b.own;
}

void fetch_desktop_text() {
  Bridge& b = bridge();
  if (!b.dpy) return;
  Window owner = XGetSelectionOwner(b.dpy, b.clipboard);
  // Nothing to fetch when nobody owns the selection, or when we would be asking ourselves.
  if (owner == None || owner == b.own) return;
  // Only asks: the text comes later as a SelectionNotify, which handle_selection_event() hands to
  // take_fetched().
  XConvertSelection(b.dpy, b.clipboard, b.utf8, b.property, b.own, CurrentTime);
}

// True means the event was the bridge's and is done with; events for other windows are left to the
// caller.
bool handle_selection_event(XEvent& ev) {
  Bridge& b = bridge();
  if (!b.dpy) return false;
  switch (ev.type) {
    case SelectionRequest:
      answer_request(b, ev.xselectionrequest);
      return true;
    case SelectionClear:
      if (ev.xselectionclear.window != b.own) return false;
      // From here on answer_request() refuses, though the offered text is still held.
      b.owner = false;
      return true;
    case SelectionNotify:
      if (ev.xselection.requestor != b.own) return false;
      take_fetched(b, ev.xselection);
      return true;
    default:
      return false;
  }
}

}  // namespace platform::display
