// The input method's life. A watcher on a connection of its own follows
// the server: while none serves, it waits for one to come and tells the
// program's thread, which takes it up; while one serves, it waits for
// the server's window to go. Xlib also tells of a server's end by the
// input method's destroy callback, run inside XFilterEvent on the
// program's thread.
//
// Every call into the input method may wait inside Xlib for the server's
// answer and nothing else (a key handed to it, a focus change, which asks
// the server for a value first, a context made or destroyed, the opening
// itself): a server that ends before answering (it hung, then was killed)
// would leave the program waiting for good. So every call goes through
// one guard. Once the watcher has seen the server go, and for as long as
// a call still runs, it sends the program's connection messages of the
// input method protocol that name no data: Xlib's read of one fails and
// the call returns; a call that reads again is freed again. The program's
// thread then reads keys directly until the next server comes.
#include "platform/display/x11_input_method.h"
#include "platform/display/x11_side_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform::display {

namespace {

struct ImState {
  Display* dpy = nullptr;
  XIM im = nullptr;
  std::map<Window, XIC> ics;
  Window wake = 0;  // the window the watcher's messages go to
  Atom came = 0;    // the watcher's note that a server is there
  Atom gone_note = 0;  // and that the one serving went away
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;           // calls into the input method running (nested ones count)
  bool opening = false;    // one of them connects to a server
  bool key_waiting = false;
  unsigned generation = 0;  // grows with every server taken up, lost or awaited
  unsigned gone = ~0u;      // the generation whose server the watcher saw go
  unsigned ready = ~0u;     // the generation whose watcher looks at its server
  bool server_seen = false;  // that watcher found a server there
  int taken_up = 0;          // servers taken up so far
};

// Never destroyed: a watcher may still wait on it while the program ends
// (its server ended just before), and destroying a condition variable
// that is waited on waits for good.
ImState& im_state() {
  static ImState* s = new ImState;
  return *s;
}

// How soon a call that reads again after being freed is freed again.
constexpr auto kFreeAgain = std::chrono::milliseconds(100);
// A watcher that has not looked at the server in this time never will
// (it could not connect): the program goes on without waiting for it.
constexpr auto kWatcherStart = std::chrono::seconds(10);

// The input method speaks the locale's encoding (its text is asked for as
// UTF-8); the program's own locale stays as it is.
template <class F>
auto in_input_locale(F fn) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  XSetLocaleModifiers("");
  auto result = fn();
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

unsigned next_generation() {
  ImState& s = im_state();
  unsigned g;
  {
    std::lock_guard lock(s.mutex);
    g = ++s.generation;
  }
  s.changed.notify_all();
  return g;
}

void lose_server();

// The guard of every call into the input method. True when the server
// the call spoke to was seen gone meanwhile (its result is then
// worthless); the server is then taken as lost.
template <class F>
bool call_input_method(F fn, bool opening = false) {
  ImState& s = im_state();
  unsigned generation;
  bool was_opening;
  {
    std::lock_guard lock(s.mutex);
    ++s.calls;
    was_opening = s.opening;
    s.opening = s.opening || opening;
    generation = s.generation;
  }
  s.changed.notify_all();
  fn();
  bool ended;
  {
    std::lock_guard lock(s.mutex);
    --s.calls;
    s.opening = was_opening;
    // (A server taken up or lost inside the call has a generation of its own.)
    ended = s.gone == generation && s.generation == generation;
  }
  s.changed.notify_all();
  if (ended) lose_server();
  return ended;
}

// The server named by XMODIFIERS ("@im=NAME"), else the first one the
// root window lists.
Atom server_atom(Display* d) {
  const char* mods = std::getenv("XMODIFIERS");
  const char* at = mods ? std::strstr(mods, "@im=") : nullptr;
  if (at) {
    std::string name(at + 4);
    name = name.substr(0, name.find('@'));
    if (!name.empty()) return XInternAtom(d, ("@server=" + name).c_str(), False);
  }
  Atom list = XInternAtom(d, "XIM_SERVERS", True);
  if (!list) return None;
  Atom type = None, first = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), list, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data) ==
          Success &&
      data && n > 0 && format == 32)
    first = reinterpret_cast<Atom*>(data)[0];
  if (data) XFree(data);
  return first;
}

void send_to_program(Display* d, Atom type, long l0, long l1) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = im_state().wake;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  XSendEvent(d, im_state().wake, False, NoEventMask, &ev);
}

// The server of `generation` is gone: every call into it is freed, until
// the program's thread has taken note. A connection being opened waits
// for the server's connect answer first: it is given one that names the
// root window (where its next request goes to nobody), then a read that
// fails.
void free_waiting_calls(Display* d, unsigned generation) {
  const Atom connect = XInternAtom(d, "_XIM_XCONNECT", False);
  const Atom protocol = XInternAtom(d, "_XIM_PROTOCOL", False);
  const Atom no_data = XInternAtom(d, "YORB_NO_INPUT_METHOD_DATA", False);
  ImState& s = im_state();
  std::unique_lock lock(s.mutex);
  s.gone = generation;
  // A program that makes no call meanwhile (nobody types) learns it too.
  send_to_program(d, s.gone_note, static_cast<long>(generation), 0);
  XFlush(d);
  while (s.generation == generation) {
    if (s.calls == 0) {
      s.changed.wait(lock);
      continue;
    }
    if (s.opening) send_to_program(d, connect, static_cast<long>(DefaultRootWindow(d)), 0);
    send_to_program(d, protocol, 1, static_cast<long>(no_data));
    // Delivered before the program can take note and a new server come.
    XSync(d, False);
    s.changed.wait_for(lock, kFreeAgain);
  }
}

void mark_ready(unsigned generation, bool server_seen) {
  ImState& s = im_state();
  {
    std::lock_guard lock(s.mutex);
    if (s.ready == generation) return;
    s.ready = generation;
    s.server_seen = server_seen;
  }
  s.changed.notify_all();
}

// Follows the server of `generation` until it goes.
void watch_server(std::string display_name, unsigned generation) {
  // A server that goes away ends this watch, not the program.
  Display* d = open_side_connection(display_name.c_str(), nullptr);
  if (!d) {
    mark_ready(generation, false);
    return;
  }
  Atom server = server_atom(d);
  Window owner = server ? XGetSelectionOwner(d, server) : None;
  if (owner) {
    XSelectInput(d, owner, StructureNotifyMask);
    XSync(d, False);
  }
  // A server that ended before the watch began is gone already.
  bool alive = owner && XGetSelectionOwner(d, server) == owner;
  mark_ready(generation, alive);
  while (alive) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == owner) break;
  }
  free_waiting_calls(d, generation);
  close_side_connection(d);
}

// Waits for a server to be there (at once when `now`, else once the root
// window's list of servers or the owner of the server's selection
// changes) and tells the program's thread. A server may list itself
// before it takes its selection: the list alone would miss it then.
void await_server_watch(std::string display_name, unsigned generation, bool now) {
  Display* d = open_side_connection(display_name.c_str(), nullptr);
  if (!d) return;
  const Window root = DefaultRootWindow(d);
  const Atom servers = XInternAtom(d, "XIM_SERVERS", False);
  int fixes_event = 0, fixes_error = 0, major = 5, minor = 0;
  bool fixes = XFixesQueryExtension(d, &fixes_event, &fixes_error) && XFixesQueryVersion(d, &major, &minor);
  Atom server = None, followed = None;  // followed: the selection whose owner changes are told
  XSelectInput(d, root, PropertyChangeMask);
  bool listed = true;  // the list changed: the server's name may have too
  for (;;) {
    if (listed) {
      server = server_atom(d);
      if (fixes && server && server != followed) {
        XFixesSelectSelectionInput(d, root, server, XFixesSetSelectionOwnerNotifyMask);
        followed = server;
        now = true;  // it may have been taken meanwhile
      }
      XSync(d, False);
    }
    if (now && server && XGetSelectionOwner(d, server)) break;
    // (Other properties of the root change all the while under a window
    // manager: only the list of servers is looked at.)
    XEvent ev;
    XNextEvent(d, &ev);
    listed = ev.type == PropertyNotify && ev.xproperty.atom == servers && ev.xproperty.state == PropertyNewValue;
    now = listed || (fixes && ev.type == fixes_event + XFixesSelectionNotify);
  }
  send_to_program(d, im_state().came, static_cast<long>(generation), 0);
  XFlush(d);
  close_side_connection(d);
}

void await_server(bool now) {
  ImState& s = im_state();
  unsigned generation = next_generation();
  std::thread(await_server_watch, std::string(DisplayString(s.dpy)), generation, now).detach();
}

XIC create_context(Window xid) {
  ImState& s = im_state();
  if (!s.im) return nullptr;
  XIC ic = nullptr;
  bool ended = call_input_method([&] {
    ic = XCreateIC(s.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid, XNFocusWindow, xid,
                   nullptr);
    if (!ic) return;
    long mask = 0;
    XGetICValues(ic, XNFilterEvents, &mask, nullptr);
    XWindowAttributes a{};
    XGetWindowAttributes(s.dpy, xid, &a);
    XSelectInput(s.dpy, xid, a.your_event_mask | mask);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(s.dpy, &focus, &revert);
    if (focus == xid) XSetICFocus(ic);
  });
  return ended ? nullptr : ic;
}

// Taken as gone: the contexts are dropped, not destroyed (that would ask
// the server), and keys are read directly until a server comes.
void lose_server() {
  ImState& s = im_state();
  if (!s.im) return;
  s.im = nullptr;
  for (auto& [xid, ic] : s.ics) ic = nullptr;
  await_server(true);
}

// (A server taken up since has an input method of its own.)
void on_destroyed(XIM im, XPointer, XPointer) {
  if (im == im_state().im) lose_server();
}

void take_up_server() {
  ImState& s = im_state();
  unsigned generation = next_generation();
  // The watcher looks at the server before the first call: a server that
  // ends during the opening frees it too.
  std::thread(watch_server, std::string(DisplayString(s.dpy)), generation).detach();
  bool server_seen = false;
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait_for(lock, kWatcherStart, [&] { return s.ready == generation; });
    server_seen = s.ready == generation && s.server_seen;
  }
  XIM im = nullptr;
  bool ended = false;
  if (server_seen)
    ended = call_input_method(
        [&] {
          im = in_input_locale([&] { return XOpenIM(s.dpy, nullptr, nullptr, nullptr); });
          if (!im) return;
          XIMCallback on_end{nullptr, on_destroyed};
          XSetIMValues(im, XNDestroyCallback, &on_end, nullptr);
        },
        true);
  if (ended || !im) {
    // None there, or gone meanwhile: the next one is awaited. One there
    // that could not be opened is tried again when the servers change.
    await_server(ended || !server_seen);
    return;
  }
  s.im = im;
  ++s.taken_up;
  for (auto& [xid, ic] : s.ics)
    if (s.im == im) ic = create_context(xid);
}

}  // namespace

void open_input_method(Display* dpy) {
  ImState& s = im_state();
  s.dpy = dpy;
  s.wake = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  s.came = XInternAtom(dpy, "YORB_INPUT_METHOD_CAME", False);
  s.gone_note = XInternAtom(dpy, "YORB_INPUT_METHOD_GONE", False);
  take_up_server();
}

void attach_input_context(Window xid) {
  ImState& s = im_state();
  s.ics[xid] = nullptr;
  if (s.im) {
    XIC ic = create_context(xid);
    auto it = s.ics.find(xid);
    if (it != s.ics.end() && s.im) it->second = ic;
  }
}

void detach_input_context(Window xid) {
  ImState& s = im_state();
  auto it = s.ics.find(xid);
  if (it == s.ics.end()) return;
  XIC ic = it->second;
  s.ics.erase(it);
  if (ic) call_input_method([&] { XDestroyIC(ic); });
}

XIC input_context_of(Window xid) {
  ImState& s = im_state();
  auto it = s.ics.find(xid);
  return it == s.ics.end() ? nullptr : it->second;
}

void input_method_focus(Window xid, bool focused) {
  XIC ic = input_context_of(xid);
  if (!ic) return;
  call_input_method([&] { focused ? XSetICFocus(ic) : XUnsetICFocus(ic); });
}

int input_method_lookup(XIC ic, XKeyEvent& ev, char* buf, int size, KeySym* keysym, Status* status) {
  int n = 0;
  *status = XLookupNone;
  if (call_input_method([&] { n = Xutf8LookupString(ic, &ev, buf, size, keysym, status); })) {
    // The server ended meanwhile: the key is read directly.
    *keysym = NoSymbol;
    n = size > 1 ? XLookupString(&ev, buf, size - 1, keysym, nullptr) : 0;
    bool ascii = n > 0 && static_cast<unsigned char>(buf[0]) < 0x80;
    *status = ascii ? XLookupBoth : *keysym != NoSymbol ? XLookupKeySym : XLookupNone;
    return ascii ? n : 0;
  }
  return n;
}

bool filter_through_input_method(XEvent& ev) {
  ImState& s = im_state();
  if (ev.type == ClientMessage && ev.xclient.window == s.wake) {
    // A server came (as the watcher of this wait saw it), or the one
    // serving went; the watcher's other messages were for a call that
    // has returned since.
    const bool now = static_cast<unsigned>(ev.xclient.data.l[0]) == s.generation;
    if (ev.xclient.message_type == s.came && !s.im && now) take_up_server();
    if (ev.xclient.message_type == s.gone_note && s.im && now) lose_server();
    return true;
  }
  bool key = ev.type == KeyPress || ev.type == KeyRelease;
  // Xlib keeps the filters of a lost server's contexts (they were dropped,
  // not destroyed): a key handed to them would wait for that dead server
  // for good. A window without a live context reads its keys directly.
  if (key && (!s.im || !input_context_of(ev.xkey.window))) return false;
  bool filtered = false;
  if (key) {
    std::lock_guard lock(s.mutex);
    s.key_waiting = true;
  }
  bool ended = call_input_method([&] { filtered = XFilterEvent(&ev, None); });
  if (key) {
    std::lock_guard lock(s.mutex);
    s.key_waiting = false;
  }
  return filtered && !ended;
}

bool input_method_open() { return im_state().im != nullptr; }

int input_method_servers_taken_up() { return im_state().taken_up; }

bool input_method_waiting() {
  ImState& s = im_state();
  std::lock_guard lock(s.mutex);
  return s.key_waiting;
}

bool input_method_calling() {
  ImState& s = im_state();
  std::lock_guard lock(s.mutex);
  return s.calls > 0;
}

}  // namespace platform::display
