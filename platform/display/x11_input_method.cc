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
//
// A server that hangs and is never killed is dropped the same way once a
// call has waited for it longer than a person would (the answer limit).
// Its selection owner is remembered: it is not taken up again until it
// answers a request for its locales (it was continued) or another server
// takes its selection.
#include "platform/display/x11_input_method.h"
#include "platform/display/x11_side_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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
  Atom no_data = 0;    // the target of failed selection answers that free an opening
  Atom protocol = 0, more_data = 0, connect = 0;  // the input method's own messages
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
  std::chrono::steady_clock::time_point call_began;  // of the outermost call running
  int watch_fd = -1;         // the serving watcher's wake-up (a call began, the generation moved on)
  bool watcher_idle = false;  // it waits for no call's limit: the next call wakes it
  Window hung = None;        // the selection owner dropped for not answering
  Window open_mark = None;   // the last window id the program had before the opening
  XID id_step = 1;           // and how far apart its ids are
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
// The opening creates its selection requestor among the first windows
// after the mark: this many ids past it are freed.
constexpr int kRequestorIds = 4;

// How long a call may wait for the server before the server is dropped as
// hung: well above what a slow server on a busy machine takes (a
// conversion answers in milliseconds). YORB_IM_ANSWER_LIMIT_MS tunes it.
std::chrono::milliseconds answer_limit() {
  static const std::chrono::milliseconds limit = [] {
    const char* v = std::getenv("YORB_IM_ANSWER_LIMIT_MS");
    long ms = v ? std::atol(v) : 0;
    return std::chrono::milliseconds(ms > 0 ? ms : 5000);
  }();
  return limit;
}

// Wakes the serving watcher (under the mutex).
void wake_watcher(ImState& s) {
  if (s.watch_fd >= 0) {
    uint64_t one = 1;
    ssize_t n = ::write(s.watch_fd, &one, sizeof one);
    (void)n;  // a counter at its limit wakes the watcher already
  }
}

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
    wake_watcher(s);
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
    if (s.calls++ == 0) {
      s.call_began = std::chrono::steady_clock::now();
      if (s.watcher_idle) {
        s.watcher_idle = false;
        wake_watcher(s);
      }
    }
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

// The opening first asks the server's selection for its locales and
// transports, on a requestor window of its own, and waits for the answer
// naming that window: it is told that the conversion failed (no property).
// The answers for ids that were no requestor are dropped by their target.
void free_selection_wait(Display* d, Atom no_data) {
  ImState& s = im_state();
  for (int i = 1; i <= kRequestorIds; ++i) {
    XEvent ev{};
    ev.xselection.type = SelectionNotify;
    ev.xselection.requestor = s.open_mark + static_cast<XID>(i) * s.id_step;
    ev.xselection.selection = None;
    ev.xselection.target = no_data;
    ev.xselection.property = None;
    ev.xselection.time = CurrentTime;
    XSendEvent(d, s.wake, False, NoEventMask, &ev);
  }
}

// The server of `generation` is gone: every call into it is freed, until
// the program's thread has taken note. A connection being opened waits
// for the server's selection answers and then its connect answer: it is
// given failed answers, one that names the root window (where its next
// request goes to nobody), then a read that fails.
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
    if (s.opening) {
      free_selection_wait(d, no_data);
      send_to_program(d, connect, static_cast<long>(DefaultRootWindow(d)), 0);
    }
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

// True once the call into the server of `generation` that runs has run
// longer than the answer limit. Else `wait` is how long until the call
// that runs, or the last one begun, reaches the limit: the watcher looks
// again then (a later call's limit is later), and is not woken by every
// call of a burst of keys; -1 ms once the last call's limit has passed
// too: the watcher is idle, and the next call wakes it.
bool call_over_limit(unsigned generation, std::chrono::milliseconds* wait) {
  ImState& s = im_state();
  std::lock_guard lock(s.mutex);
  *wait = std::chrono::milliseconds(-1);
  if (s.generation != generation) return false;
  auto left = s.call_began + answer_limit() - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) {
    s.watcher_idle = s.calls == 0;
    return s.calls > 0;
  }
  // (Rounded up: a wait that ends just short would only go round again.)
  *wait = std::chrono::duration_cast<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1);
  return false;
}

// The serving watcher's wake-up, while it is the serving one.
int register_watch_fd() {
  ImState& s = im_state();
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::lock_guard lock(s.mutex);
  s.watch_fd = fd;
  return fd;
}

void unregister_watch_fd(int fd) {
  if (fd < 0) return;
  ImState& s = im_state();
  {
    std::lock_guard lock(s.mutex);
    if (s.watch_fd == fd) {
      s.watch_fd = -1;
      s.watcher_idle = false;
    }
  }
  ::close(fd);
}

// Follows the server of `generation` until it goes (its window destroyed,
// its selection taken by another), hangs (a call waits longer than the
// answer limit) or is no longer served (the program took it as lost).
void watch_server(std::string display_name, unsigned generation) {
  // A server that goes away ends this watch, not the program.
  Display* d = open_side_connection(display_name.c_str(), nullptr);
  if (!d) {
    mark_ready(generation, false);
    return;
  }
  const int wake = register_watch_fd();
  int fixes_event = 0, fixes_error = 0, major = 5, minor = 0;
  bool fixes = XFixesQueryExtension(d, &fixes_event, &fixes_error) && XFixesQueryVersion(d, &major, &minor);
  Atom server = server_atom(d);
  Window owner = server ? XGetSelectionOwner(d, server) : None;
  if (owner) {
    XSelectInput(d, owner, StructureNotifyMask);
    if (fixes) XFixesSelectSelectionInput(d, DefaultRootWindow(d), server, XFixesSetSelectionOwnerNotifyMask);
    XSync(d, False);
  }
  // A server that ended before the watch began is gone already.
  bool alive = owner && XGetSelectionOwner(d, server) == owner;
  mark_ready(generation, alive);
  bool hung = false, served = true;
  while (alive && served && !hung) {
    while (alive && XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == DestroyNotify && ev.xdestroywindow.window == owner) alive = false;
      if (fixes && ev.type == fixes_event + XFixesSelectionNotify) {
        auto& note = reinterpret_cast<XFixesSelectionNotifyEvent&>(ev);
        if (note.selection == server && note.owner != owner) alive = false;
      }
    }
    if (!alive) break;
    std::chrono::milliseconds wait;
    hung = call_over_limit(generation, &wait);
    {
      std::lock_guard lock(im_state().mutex);
      served = im_state().generation == generation;
    }
    if (hung || !served) break;
    // (Without a wake-up of its own it looks again now and then.)
    if (wake < 0 && wait.count() < 0) wait = kFreeAgain;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake, POLLIN, 0}};
    ::poll(fds, wake >= 0 ? 2 : 1, static_cast<int>(wait.count()));
    if (fds[1].revents & POLLIN) {
      uint64_t n = 0;
      ssize_t r = ::read(wake, &n, sizeof n);
      (void)r;  // emptied: the next wake-up is a new one
    }
  }
  unregister_watch_fd(wake);
  if (hung) {
    std::lock_guard lock(im_state().mutex);
    im_state().hung = owner;
  }
  if (served) free_waiting_calls(d, generation);
  close_side_connection(d);
}

Window hung_owner() {
  ImState& s = im_state();
  std::lock_guard lock(s.mutex);
  return s.hung;
}

// Waits for a server to be there (at once when `now`, else once the root
// window's list of servers or the owner of the server's selection
// changes) and tells the program's thread. A server may list itself
// before it takes its selection: the list alone would miss it then. The
// owner dropped as hung is asked for its locales and waited for: it is
// taken up again once it answers.
void await_server_watch(std::string display_name, unsigned generation, bool now) {
  Display* d = open_side_connection(display_name.c_str(), nullptr);
  if (!d) return;
  const Window root = DefaultRootWindow(d);
  const Atom servers = XInternAtom(d, "XIM_SERVERS", False);
  const Atom locales = XInternAtom(d, "LOCALES", False);
  int fixes_event = 0, fixes_error = 0, major = 5, minor = 0;
  bool fixes = XFixesQueryExtension(d, &fixes_event, &fixes_error) && XFixesQueryVersion(d, &major, &minor);
  Atom server = None, followed = None;  // followed: the selection whose owner changes are told
  Window asker = None, asked = None;    // the window that asks the hung owner, and the owner asked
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
    if (now && server) {
      Window owner = XGetSelectionOwner(d, server);
      if (owner && owner != hung_owner()) break;
      if (owner && owner != asked) {
        if (!asker) asker = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        // (Servers answer only into the property named as the target.)
        XConvertSelection(d, server, locales, locales, asker, CurrentTime);
        XFlush(d);
        asked = owner;
      }
    }
    // (Other properties of the root change all the while under a window
    // manager: only the list of servers is looked at.)
    XEvent ev;
    XNextEvent(d, &ev);
    listed = ev.type == PropertyNotify && ev.xproperty.atom == servers && ev.xproperty.state == PropertyNewValue;
    const bool owner_changed = fixes && ev.type == fixes_event + XFixesSelectionNotify;
    now = listed || owner_changed;
    // A new owner is asked again, even under the same window id (the X
    // server gives a new client the ids of one that went).
    if (owner_changed) asked = None;
    if (ev.type == SelectionNotify && ev.xselection.requestor == asker && asked) {
      // It answers again (its answer or a refusal: either way it runs).
      ImState& s = im_state();
      std::lock_guard lock(s.mutex);
      if (s.hung == asked) s.hung = None;
      now = true;
    }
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

// Notes where the program's window ids stand before the opening, whose
// requestor window comes next: two ids made and given back, one step
// apart.
void mark_window_ids() {
  ImState& s = im_state();
  const Window root = DefaultRootWindow(s.dpy);
  Window first = XCreateSimpleWindow(s.dpy, root, 0, 0, 1, 1, 0, 0, 0);
  Window second = XCreateSimpleWindow(s.dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(s.dpy, first);
  XDestroyWindow(s.dpy, second);
  std::lock_guard lock(s.mutex);
  s.open_mark = second;
  s.id_step = second > first ? second - first : 1;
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
  if (server_seen) {
    mark_window_ids();
    ended = call_input_method(
        [&] {
          im = in_input_locale([&] { return XOpenIM(s.dpy, nullptr, nullptr, nullptr); });
          if (!im) return;
          XIMCallback on_end{nullptr, on_destroyed};
          XSetIMValues(im, XNDestroyCallback, &on_end, nullptr);
        },
        true);
  }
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
  s.no_data = XInternAtom(dpy, "YORB_NO_INPUT_METHOD_DATA", False);
  s.protocol = XInternAtom(dpy, "_XIM_PROTOCOL", False);
  s.more_data = XInternAtom(dpy, "_XIM_MOREDATA", False);
  s.connect = XInternAtom(dpy, "_XIM_XCONNECT", False);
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
  // Failed selection answers sent to free an opening, for ids that were
  // not its requestor.
  if (ev.type == SelectionNotify && ev.xselection.target == s.no_data) return true;
  if (!s.im) {
    // A server dropped as hung that runs again first answers what it was
    // asked before, for a connection no longer used: those answers go to
    // nobody (a key it hands back would be typed twice). They come before
    // the watcher's note that it answers again.
    if (ev.type == ClientMessage && (ev.xclient.message_type == s.protocol || ev.xclient.message_type == s.more_data ||
                                     ev.xclient.message_type == s.connect))
      return true;
    return false;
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
