// The input method's life. Xlib tells of a server's end by the input
// method's destroy callback, and of a new server by the instantiate
// callback; both run inside XFilterEvent on the program's thread.
//
// A key handed to the server waits inside Xlib for the server's answer
// and nothing else: a server that ends before answering (it hung, then
// was killed) would leave the program waiting for good. A watcher on a
// connection of its own sees the server's window go and, while a call
// waits, sends the program's connection a message of the input method
// protocol that names no data: Xlib's read of it fails, the call returns,
// and the key goes on without the input method.
#include "platform/display/x11_input_method.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <pthread.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace platform::display {

namespace {

struct ImState {
  Display* dpy = nullptr;
  XIM im = nullptr;
  std::map<Window, XIC> ics;
  bool awaiting_server = false;
  Window wake = 0;  // the window the watcher's message goes to
  std::mutex mutex;
  std::condition_variable changed;
  bool calling = false;   // a call into the input method runs
  bool released = false;  // the watcher ended that call's wait
  unsigned generation = 0;  // grows with every server taken up or lost
  // Apart: the watcher may lose its connection while it holds `mutex`.
  std::mutex watch_mutex;
  std::set<Display*> watch_connections;
};

// Never destroyed: a watcher may still wait on it while the program ends
// (its server ended just before), and destroying a condition variable
// that is waited on waits for good.
ImState& im_state() {
  static ImState* s = new ImState;
  return *s;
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

// A call into the input method that may wait for its server. True when
// the server ended during the call (its result is then worthless).
template <class F>
bool call_input_method(F fn) {
  ImState& s = im_state();
  {
    std::lock_guard lock(s.mutex);
    s.calling = true;
    s.released = false;
  }
  s.changed.notify_all();
  fn();
  std::lock_guard lock(s.mutex);
  s.calling = false;
  return s.released;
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

void free_waiting_calls(Display* d, unsigned generation) {
  ImState& s = im_state();
  std::unique_lock lock(s.mutex);
  // Until the program's thread has taken note of the end.
  while (s.generation == generation) {
    if (s.calling && !s.released) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = s.wake;
      ev.xclient.message_type = XInternAtom(d, "_XIM_PROTOCOL", False);
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = 1;
      ev.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "YORB_NO_INPUT_METHOD_DATA", False));
      XSendEvent(d, s.wake, False, NoEventMask, &ev);
      XFlush(d);
      s.released = true;
    }
    s.changed.wait(lock);
  }
}

void forget_watch_connection(Display* d) {
  ImState& s = im_state();
  std::lock_guard lock(s.watch_mutex);
  s.watch_connections.erase(d);
}

void watch_server(std::string display_name, unsigned generation) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (!d) return;
  {
    ImState& s = im_state();
    std::lock_guard lock(s.watch_mutex);
    s.watch_connections.insert(d);
  }
  // The X server going away while the program's own connection is idle
  // (it is ending) is not this watcher's to report.
  XSetIOErrorExitHandler(
      d,
      [](Display* dpy, void*) {
        forget_watch_connection(dpy);
        pthread_exit(nullptr);
      },
      nullptr);
  Atom server = server_atom(d);
  Window owner = server ? XGetSelectionOwner(d, server) : None;
  if (owner) {
    XSelectInput(d, owner, StructureNotifyMask);
    XSync(d, False);
    // A server that ended before the watch began is gone already.
    while (XGetSelectionOwner(d, server) == owner) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == DestroyNotify && ev.xdestroywindow.window == owner) break;
    }
    free_waiting_calls(d, generation);
  }
  forget_watch_connection(d);
  XCloseDisplay(d);
}

void start_watch() {
  ImState& s = im_state();
  std::thread(watch_server, std::string(DisplayString(s.dpy)), s.generation).detach();
}

void lose_server();

XIC create_context(Window xid) {
  ImState& s = im_state();
  if (!s.im) return nullptr;
  XIC ic = nullptr;
  bool ended = call_input_method([&] {
    ic = XCreateIC(s.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid, XNFocusWindow, xid,
                   nullptr);
  });
  if (ended) lose_server();
  if (ended || !ic) return nullptr;
  long mask = 0;
  XGetICValues(ic, XNFilterEvents, &mask, nullptr);
  XWindowAttributes a{};
  XGetWindowAttributes(s.dpy, xid, &a);
  XSelectInput(s.dpy, xid, a.your_event_mask | mask);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(s.dpy, &focus, &revert);
  if (focus == xid) XSetICFocus(ic);
  return ic;
}

void await_server();

// Taken as gone: the contexts are dropped, not destroyed (that would ask
// the server), and keys are read directly until a server comes.
void lose_server() {
  ImState& s = im_state();
  if (!s.im) return;
  s.im = nullptr;
  for (auto& [xid, ic] : s.ics) ic = nullptr;
  {
    std::lock_guard lock(s.mutex);
    ++s.generation;
  }
  s.changed.notify_all();
  await_server();
}

// (A server taken up since has an input method of its own.)
void on_destroyed(XIM im, XPointer, XPointer) {
  if (im == im_state().im) lose_server();
}

void take_up_server() {
  ImState& s = im_state();
  s.im = in_input_locale([&] { return XOpenIM(s.dpy, nullptr, nullptr, nullptr); });
  if (!s.im) {
    await_server();
    return;
  }
  XIMCallback on_end{nullptr, on_destroyed};
  XSetIMValues(s.im, XNDestroyCallback, &on_end, nullptr);
  {
    std::lock_guard lock(s.mutex);
    ++s.generation;
  }
  start_watch();
  for (auto& [xid, ic] : s.ics) ic = create_context(xid);
}

void on_instantiated(Display*, XPointer, XPointer);

void await_server() {
  ImState& s = im_state();
  if (s.awaiting_server) return;
  s.awaiting_server = in_input_locale(
      [&] { return XRegisterIMInstantiateCallback(s.dpy, nullptr, nullptr, nullptr, on_instantiated, nullptr); });
}

void on_instantiated(Display*, XPointer, XPointer) {
  ImState& s = im_state();
  in_input_locale(
      [&] { return XUnregisterIMInstantiateCallback(s.dpy, nullptr, nullptr, nullptr, on_instantiated, nullptr); });
  s.awaiting_server = false;
  if (!s.im) take_up_server();
}

}  // namespace

void open_input_method(Display* dpy) {
  ImState& s = im_state();
  s.dpy = dpy;
  s.wake = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  take_up_server();
}

void attach_input_context(Window xid) {
  ImState& s = im_state();
  s.ics[xid] = s.im ? create_context(xid) : nullptr;
}

void detach_input_context(Window xid) {
  ImState& s = im_state();
  auto it = s.ics.find(xid);
  if (it == s.ics.end()) return;
  XIC ic = it->second;
  s.ics.erase(it);
  if (ic && call_input_method([&] { XDestroyIC(ic); })) lose_server();
}

XIC input_context_of(Window xid) {
  ImState& s = im_state();
  auto it = s.ics.find(xid);
  return it == s.ics.end() ? nullptr : it->second;
}

bool filter_through_input_method(XEvent& ev) {
  ImState& s = im_state();
  bool key = ev.type == KeyPress || ev.type == KeyRelease;
  if (!key) return XFilterEvent(&ev, None);
  // Xlib keeps the filters of a lost server's contexts (they were dropped,
  // not destroyed): a key handed to them would wait for that dead server
  // for good. A window without a live context reads its keys directly.
  if (!s.im || !input_context_of(ev.xkey.window)) return false;
  bool filtered = false;
  if (call_input_method([&] { filtered = XFilterEvent(&ev, None); })) {
    lose_server();
    return false;
  }
  return filtered;
}

bool input_method_open() { return im_state().im != nullptr; }

bool is_input_method_watch_connection(Display* dpy) {
  ImState& s = im_state();
  std::lock_guard lock(s.watch_mutex);
  return dpy && s.watch_connections.count(dpy) > 0;
}

bool input_method_waiting() {
  ImState& s = im_state();
  std::lock_guard lock(s.mutex);
  return s.calling;
}

}  // namespace platform::display
