// The connection and the sync of top-level windows onto X windows. Before
// every blocking wait of the window system's thread: read what the server
// sent, create, move, retitle, map and unmap X windows to match the
// visible top-level windows, and repaint them when any window procedure
// ran since the last paint or the server asked for it; again while events
// came in meanwhile.
#include "platform/display/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/codepage/utf8.h"
#include "platform/display/x11_input.h"
#include "platform/display/x11_input_method.h"
#include "platform/display/x11_key_record.h"
#include "platform/display/x11_keyboard_owner.h"
#include "platform/display/x11_paint.h"
#include "platform/display/x11_selection.h"
#include "platform/display/x11_side_connection.h"
#include "platform/display/x11_wm_hints.h"
#include "platform/win/display_link.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace platform::display {

namespace win = platform::win;

namespace {

struct Shown {
  Window xid = 0;
  RECT rect{};  // as last given to the X window
  POINT at{};   // where the X window is on the screen (a window manager may move it)
  std::string title;
  bool iconic = false;
  bool place_under = false;  // shown without the keyboard: goes under the window typed in once viewable
};

struct State {
  std::mutex mutex;
  bool tried = false;
  Display* dpy = nullptr;
  std::thread::id ui_thread;
  int watch = -1;
  Atom wm_delete = 0, wm_protocols = 0, net_wm_name = 0, utf8 = 0, wm_state = 0;
  std::map<HWND, Shown> shown;
  std::vector<Window> stacked;  // the shown X windows, frontmost first, as last ordered
  uint64_t painted_at = ~0ull;
  bool exposed = false;
  HWND focused = 0;         // the active window last given the input focus
  Window focus_wanted = 0;  // its X window, until it can take the focus
  bool started = false;     // the first window (the person's command) was shown
  int may_focus = -1;       // may_take_focus() this pass (-1: not asked yet)
  int holds = -1;           // holds_keyboard() this pass (-1: not asked yet)
  bool focus_moved = false;      // a focus event came since the last look
  bool painted_keyboard = true;  // the captions were last drawn with the keyboard
};

State& state() {
  static State s;
  return s;
}

void handle_events(State& s);

// A request that came too late (its window, another program's or the
// input method server's, went away meanwhile) fails on its own: noted,
// and the program goes on. The helper connections only look at other
// programs' windows, which go when those programs do: nothing to note.
int on_x_error(Display* dpy, XErrorEvent* e) {
  if (is_side_connection(dpy)) return 0;
  static std::atomic<int> noted{0};
  if (noted++ < 20) {
    char text[160] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "display: X request %d failed (%s); going on\n", e->request_code, text);
  }
  return 0;
}

// The end of a program that lost its display: quick (helper threads may
// be inside Xlib, whose locks the libraries' destructors would free under
// them), with exit code 1 as with Xlib's own handler.
[[noreturn]] void end_program() {
  std::fflush(nullptr);
  std::quick_exit(1);
}

// The connection itself is lost: the X server went away, and with it
// every window a person could use. The program ends (exit code 1, as
// with Xlib's own handler) saying why; a second thread that meets the
// same loss waits for that end.
int on_io_error(Display* dpy) {
  if (is_side_connection(dpy)) return 0;  // its own exit handler ends its thread
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set())
    for (;;) ::pause();
  std::fprintf(stderr, "display: the X server went away; ending\n");
  // Helper threads run on meanwhile (one may be inside Xlib, opening a
  // connection of its own): the libraries' and statics' destructors,
  // Xlib's locks among them, must not run under them. The program's own
  // end work is registered for this end too.
  end_program();
}

// A display was named and cannot be reached (no server there, or it went
// away while the program started): running on unseen would leave the
// person nothing to answer, so the program says so and ends.
[[noreturn]] void end_without_display() {
  const char* name = std::getenv("DISPLAY");
  std::fprintf(stderr, "display: the X server of DISPLAY=%s cannot be reached; ending\n", name ? name : "");
  end_program();
}


// The desktop is the screen less what the window manager keeps for
// itself (its work area), where it says.
void take_screen_size(Display* dpy) {
  int screen = DefaultScreen(dpy);
  long width = DisplayWidth(dpy, screen), height = DisplayHeight(dpy, screen);
  auto cardinals = [&](const char* name) {
    std::vector<long> out;
    Atom atom = XInternAtom(dpy, name, True);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (atom && XGetWindowProperty(dpy, RootWindow(dpy, screen), atom, 0, 1024, False, XA_CARDINAL, &type, &format,
                                   &n, &after, &data) == Success && data && format == 32)
      out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return out;
  };
  std::vector<long> area = cardinals("_NET_WORKAREA");
  std::vector<long> current = cardinals("_NET_CURRENT_DESKTOP");
  size_t desk = current.empty() ? 0 : static_cast<size_t>(current[0]);
  if (area.size() < 4 * (desk + 1)) desk = 0;
  if (area.size() >= 4 && area[4 * desk + 2] > 0 && area[4 * desk + 3] > 0) {
    width = area[4 * desk + 2];
    height = area[4 * desk + 3];
  }
  // A full-screen window's client area keeps the margin it has by default.
  int margin = win::get_system_metrics(win::SM_CYSCREEN) - win::get_system_metrics(win::SM_CYFULLSCREEN);
  win::set_screen_size(static_cast<int>(width), static_cast<int>(height));
  win::set_system_metric(win::SM_CXFULLSCREEN, static_cast<int>(width));
  win::set_system_metric(win::SM_CYFULLSCREEN, static_cast<int>(height) - margin);
}

bool connect(State& s) {
  if (s.tried) return s.dpy != nullptr;
  s.tried = true;
  prepare_xlib();
  // A connection the server has dropped (ours, or an input method's) must
  // reach Xlib's I/O error handling as EPIPE, not end the process unseen.
  struct sigaction old_pipe{};
  if (sigaction(SIGPIPE, nullptr, &old_pipe) == 0 && old_pipe.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
  s.dpy = XOpenDisplay(nullptr);
  bool on_terminal = dynamic_cast<win::TerminalAnswers*>(win::answer_source().get()) != nullptr;
  if (!s.dpy) end_without_display();
  // Message boxes are windows a person answers (unless a test scripts them).
  if (on_terminal) win::set_answer_source(std::make_shared<win::InputAnswers>());
  take_screen_size(s.dpy);
  s.ui_thread = std::this_thread::get_id();
  s.wm_delete = XInternAtom(s.dpy, "WM_DELETE_WINDOW", False);
  s.wm_protocols = XInternAtom(s.dpy, "WM_PROTOCOLS", False);
  s.net_wm_name = XInternAtom(s.dpy, "_NET_WM_NAME", False);
  s.utf8 = XInternAtom(s.dpy, "UTF8_STRING", False);
  s.wm_state = XInternAtom(s.dpy, "WM_STATE", False);
  open_input_method(s.dpy);
  start_key_record(s.dpy);
  watch_mapping_changes(s.dpy);
  start_selection_bridge(s.dpy);
  s.watch = win::add_input_watch(ConnectionNumber(s.dpy), [] { handle_events(state()); });
  return true;
}

void set_title(State& s, Window xid, const std::string& sjis) {
  std::string utf = platform::codepage::to_utf8(sjis);
  XChangeProperty(s.dpy, xid, s.net_wm_name, s.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf.data()), static_cast<int>(utf.size()));
  Xutf8SetWMProperties(s.dpy, xid, utf.c_str(), utf.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
}

Window create_x_window(State& s, HWND top, const RECT& r, Window owner) {
  int screen = DefaultScreen(s.dpy);
  XSetWindowAttributes a{};
  a.background_pixel = WhitePixel(s.dpy, screen);
  a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 FocusChangeMask | StructureNotifyMask | PropertyChangeMask;
  Window xid = XCreateWindow(s.dpy, RootWindow(s.dpy, screen), r.left, r.top,
                             static_cast<unsigned>(std::max<LONG>(1, r.right - r.left)),
                             static_cast<unsigned>(std::max<LONG>(1, r.bottom - r.top)), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
  XSetWMProtocols(s.dpy, xid, &s.wm_delete, 1);
  set_wm_hints(s.dpy, xid, top, owner);
  set_wm_geometry(s.dpy, xid, r);
  attach_input_context(xid);
  return xid;
}

// Whether the program holds the keyboard (asked once a pass).
bool holds(State& s) {
  if (s.holds < 0) {
    std::vector<Window> ours;
    for (auto& [top, sh] : s.shown) ours.push_back(sh.xid);
    s.holds = holds_keyboard(s.dpy, ours, focus_keeper(s.dpy)) ? 1 : 0;
  }
  return s.holds == 1;
}

// A window takes the focus only while the program holds the keyboard; its
// first also when the program was started from the program that has the
// focus (the person's command in a terminal), never from another program
// the person has gone on typing in meanwhile.
bool may_take_focus(State& s) {
  if (s.may_focus < 0) s.may_focus = holds(s) || (!s.started && focus_on_starter(s.dpy)) ? 1 : 0;
  return s.may_focus == 1;
}

// A window that goes while it has the focus hands it to the keeper first:
// the focus stays with the program until its next window takes it. A
// window manager may give the focus to a window at any moment (a new
// dialog it has just framed, though keys typed ahead closed it already),
// and the focus on a window that is destroyed goes where the window
// manager said (its frame, the pointer's window), where keys are lost:
// so the look at the focus and the end of the windows that go are one
// step, the server held meanwhile. Their input contexts go first (the
// input method server is another client, held too).
void let_windows_go(State& s, const std::vector<Window>& going, const std::vector<HWND>& ended) {
  if (going.empty()) return;
  for (HWND top : ended) detach_input_context(s.shown[top].xid);
  XGrabServer(s.dpy);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(s.dpy, &focus, &revert);
  if (std::find(going.begin(), going.end(), focus) != going.end()) {
    XSetInputFocus(s.dpy, focus_keeper(s.dpy), RevertToParent, CurrentTime);
    s.may_focus = 1;
    s.holds = 1;
  }
  for (HWND top : ended) {
    XDestroyWindow(s.dpy, s.shown[top].xid);
    s.shown.erase(top);
  }
  XUngrabServer(s.dpy);
  XFlush(s.dpy);
}

// With no window left to show, the keeper lets the focus go (to the
// window under the pointer, or where a window manager puts it).
void release_focus(State& s) {
  if (!s.shown.empty() || !s.started) return;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(s.dpy, &focus, &revert);
  if (focus == focus_keeper(s.dpy)) XSetInputFocus(s.dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
}

void paint(State& s, HWND top, const Shown& sh, bool keyboard) {
  int w = sh.rect.right - sh.rect.left, h = sh.rect.bottom - sh.rect.top;
  if (w <= 0 || h <= 0) return;
  // Composed off screen first, so the window never shows a half-drawn frame.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(img);
  compose_window(cr, top, keyboard);
  cairo_destroy(cr);
  int screen = DefaultScreen(s.dpy);
  cairo_surface_t* xs = cairo_xlib_surface_create(s.dpy, sh.xid, DefaultVisual(s.dpy, screen), w, h);
  cr = cairo_create(xs);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(xs);
  cairo_surface_destroy(img);
}

// The X windows stacked as the window system stacks its windows: a box
// or dialog shown in the same pass as another window comes out on top
// when it is in front. Raised from the back, and only when the order
// changed (a raise is a request to the window manager, where one runs).
// Without the keyboard none is raised over the program being typed in:
// each goes just below the one in front of it.
void restack(State& s, const std::vector<HWND>& front_first) {
  std::vector<Window> order;
  for (HWND top : front_first) order.push_back(s.shown[top].xid);
  if (order == s.stacked) return;
  if (holds(s)) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) XRaiseWindow(s.dpy, *it);
  } else {
    for (size_t i = 1; i < order.size(); ++i) {
      XWindowChanges below{};
      below.sibling = order[i - 1];
      below.stack_mode = Below;
      XReconfigureWMWindow(s.dpy, order[i], DefaultScreen(s.dpy), CWSibling | CWStackMode, &below);
    }
  }
  s.stacked = order;
}

// Asks for `xid` under the window being typed in (another program's).
void put_under_typed_in(State& s, Window xid) {
  Window typed_in = focused_top_level(s.dpy);
  if (typed_in == None || typed_in == xid) return;
  for (auto& [top, sh] : s.shown)
    if (sh.xid == typed_in) return;
  XWindowChanges below{};
  below.sibling = typed_in;
  below.stack_mode = Below;
  XReconfigureWMWindow(s.dpy, xid, DefaultScreen(s.dpy), CWSibling | CWStackMode, &below);
}

// A window shown while the person types in another program comes under
// that program's window, not over it; true then (a window manager that
// places it on top is asked again once it is viewable).
bool map_window(State& s, Window xid) {
  if (may_take_focus(s)) {
    XMapRaised(s.dpy, xid);
    return false;
  }
  put_under_typed_in(s, xid);
  XMapWindow(s.dpy, xid);
  return true;
}

void place_under_typed_in(State& s) {
  for (auto& [top, sh] : s.shown) {
    if (!sh.place_under) continue;
    if (holds(s)) {
      sh.place_under = false;
      continue;
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(s.dpy, sh.xid, &a) || a.map_state != IsViewable) continue;
    put_under_typed_in(s, sh.xid);
    sh.place_under = false;
  }
}

// The active window has the input focus, as the window system's own
// rules give it: a window shown, or activated again when a dialog in
// front of it closes, takes the focus itself. No window manager may run
// to give it (and one may hold back the focus of new windows), and a
// focus left on a window that went away would leave the keys to whatever
// lies under the pointer. Asked once per activation, so that a person who
// moves to another program's window keeps it there; a window not yet
// viewable (a window manager still framing it) takes it once it is, and
// only while the program holds the keyboard then.
void take_focus(State& s) {
  HWND active = win::get_active_window();
  auto it = s.shown.find(active);
  if (it == s.shown.end() || it->second.iconic) {
    s.focus_wanted = 0;
    if (it == s.shown.end()) s.focused = 0;
    return;
  }
  if (active != s.focused) {
    s.focused = active;
    s.focus_wanted = it->second.xid;
  }
  if (!s.focus_wanted) return;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(s.dpy, s.focus_wanted, &a) || a.map_state != IsViewable) return;
  if (may_take_focus(s)) XSetInputFocus(s.dpy, s.focus_wanted, RevertToParent, CurrentTime);
  s.focus_wanted = 0;
  s.started = true;
}

void sync(State& s) {
  s.may_focus = -1;
  s.holds = -1;
  std::map<HWND, bool> alive;
  std::vector<HWND> front_first;
  for (HWND top : win::top_level_windows()) {
    if (!win::is_window_visible(top)) continue;
    alive[top] = true;
    front_first.push_back(top);
  }
  std::vector<Window> going;
  std::vector<HWND> ended;
  for (auto& [top, sh] : s.shown) {
    if (!alive.count(top)) ended.push_back(top);
    if (!alive.count(top) || (!sh.iconic && (win::get_window_long(top, win::GWL_STYLE) & win::WS_MINIMIZE)))
      going.push_back(sh.xid);
  }
  let_windows_go(s, going, ended);
  bool changed = !ended.empty();
  // From the back: an owner has its X window before the boxes it owns.
  for (auto at = front_first.rbegin(); at != front_first.rend(); ++at) {
    HWND top = *at;
    RECT r{};
    win::get_window_rect(top, &r);
    std::string title = win::get_window_text(top);
    auto it = s.shown.find(top);
    if (it == s.shown.end()) {
      Shown sh;
      sh.rect = r;
      sh.at = {r.left, r.top};
      auto owner = s.shown.find(win::get_owner(top));
      sh.xid = create_x_window(s, top, r, owner == s.shown.end() ? 0 : owner->second.xid);
      if (!may_take_focus(s)) ask_no_focus_on_map(s.dpy, sh.xid);
      it = s.shown.emplace(top, sh).first;
      set_title(s, sh.xid, title);
      it->second.title = title;
      it->second.place_under = map_window(s, sh.xid);
      changed = true;
    }
    Shown& sh = it->second;
    if (r.left != sh.rect.left || r.top != sh.rect.top || r.right != sh.rect.right || r.bottom != sh.rect.bottom ||
        sh.at.x != r.left || sh.at.y != r.top) {
      // Moved by the window system, or by the window manager where the
      // window system keeps it in its place.
      sh.rect = r;
      sh.at = {r.left, r.top};
      set_wm_geometry(s.dpy, sh.xid, r);
      XMoveResizeWindow(s.dpy, sh.xid, r.left, r.top, static_cast<unsigned>(std::max<LONG>(1, r.right - r.left)),
                        static_cast<unsigned>(std::max<LONG>(1, r.bottom - r.top)));
      changed = true;
    }
    if (title != sh.title) {
      set_title(s, sh.xid, title);
      sh.title = title;
    }
    bool minimized = (win::get_window_long(top, win::GWL_STYLE) & win::WS_MINIMIZE) != 0;
    if (minimized && !sh.iconic) {
      XIconifyWindow(s.dpy, sh.xid, DefaultScreen(s.dpy));
      sh.iconic = true;
    } else if (!minimized && sh.iconic) {
      XMapRaised(s.dpy, sh.xid);
      sh.iconic = false;
      changed = true;
    }
  }
  restack(s, front_first);
  place_under_typed_in(s);
  take_focus(s);
  release_focus(s);
  if (win::window_activity() != s.painted_at) offer_clipboard_text();
  bool repaint = changed || s.exposed || win::window_activity() != s.painted_at;
  // The captions show whether the program has the keyboard (looked at
  // when windows came or went or the focus moved).
  if ((changed || s.focus_moved) && !s.shown.empty()) {
    s.focus_moved = false;
    if (holds(s) != s.painted_keyboard) {
      s.painted_keyboard = holds(s);
      repaint = true;
    }
  }
  if (repaint) {
    for (auto& [top, sh] : s.shown) paint(s, top, sh, s.painted_keyboard);
    s.exposed = false;
    // Painting asks controls for their texts: that is no change.
    s.painted_at = win::window_activity();
  }
  XFlush(s.dpy);
}

HWND top_of(State& s, Window xid) {
  for (auto& [top, sh] : s.shown)
    if (sh.xid == xid) return top;
  return 0;
}

void handle_events(State& s) {
  while (XPending(s.dpy)) {
    XEvent ev;
    XNextEvent(s.dpy, &ev);
    // Before the input method: without the record, the mapping of the
    // keys after a change is read before they are; with it, each key's
    // report is taken as the key comes off the connection.
    if (follow_mapping_change(s.dpy, ev) && ev.type != MappingNotify) continue;
    if (ev.type == KeyPress || ev.type == KeyRelease) note_key_read(s.dpy, ev.xkey);
    if (filter_through_input_method(ev)) continue;
    if (handle_selection_event(ev)) continue;
    HWND top = top_of(s, ev.xany.window);
    if (ev.type == FocusIn || ev.type == FocusOut) s.focus_moved = true;
    switch (ev.type) {
      case MappingNotify:
        // Programs that type (xdotool, input tools) rebind spare key codes.
        XRefreshKeyboardMapping(&ev.xmapping);
        break;
      case DestroyNotify:
        // Destroyed by another client: shown again on a new X window.
        if (top && ev.xdestroywindow.window == s.shown[top].xid) {
          detach_input_context(ev.xdestroywindow.window);
          s.shown.erase(top);
        }
        break;
      case ConfigureNotify:
        // Where it now is on the screen; a window manager's move is asked
        // of the window system, which may keep the window in its place.
        if (top && ev.xconfigure.window == s.shown[top].xid) {
          Window child = 0;
          int x = 0, y = 0;
          XTranslateCoordinates(s.dpy, ev.xconfigure.window, DefaultRootWindow(s.dpy), 0, 0, &x, &y, &child);
          Shown& sh = s.shown[top];
          sh.at = {x, y};
          if (x != sh.rect.left || y != sh.rect.top)
            win::set_window_pos(top, 0, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        }
        break;
      case PropertyNotify:
        // Iconified or restored by the window manager: the window system's
        // minimise and restore (the window may refuse them).
        if (top && ev.xproperty.atom == s.wm_state) {
          Shown& sh = s.shown[top];
          bool iconic = wm_iconic(s.dpy, sh.xid);
          if (iconic != sh.iconic) {
            sh.iconic = iconic;
            // At once: the next sync must see the window system's answer.
            win::send_message(top, win::WM_SYSCOMMAND, iconic ? win::SC_MINIMIZE : win::SC_RESTORE, 0);
          }
        }
        break;
      case Expose:
        if (ev.xexpose.count == 0) s.exposed = true;
        break;
      case ClientMessage:
        if (top && ev.xclient.message_type == s.wm_protocols &&
            static_cast<Atom>(ev.xclient.data.l[0]) == s.wm_delete)
          win::post_message(top, win::WM_CLOSE, 0, 0);
        break;
      case FocusIn:
        fetch_desktop_text();
        if (top) handle_input(ev, top);
        break;
      case KeyPress:
      case KeyRelease:
        // A key sent to a window that went away meanwhile (a dialog that
        // closed while keys were typed ahead) is still the person's key:
        // it goes to the window that has the focus when it is read.
        handle_input(ev, top);
        break;
      default:
        if (top) handle_input(ev, top);
        break;
    }
  }
}

void idle() {
  State& s = state();
  if (!s.tried) {
    std::lock_guard lock(s.mutex);
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d)
      s.tried = true;  // headless for good
    else
      connect(s);
  }
  if (!s.dpy || std::this_thread::get_id() != s.ui_thread) return;
  // Painting and new windows wait for the server's answers (shared-memory
  // uploads, the input context), and the events that came before an
  // answer are then kept in Xlib's queue, where the connection's
  // descriptor no longer shows them: a key typed meanwhile would wait for
  // the next event. They are read, and what they changed shown, before the
  // thread sleeps. Reading them paints again only when they changed
  // something, so this ends at once; the bound only guards against a
  // server that never stops sending.
  constexpr int kMostRounds = 16;
  for (int round = 0; round < kMostRounds; ++round) {
    handle_events(s);
    sync(s);
    if (XEventsQueued(s.dpy, QueuedAfterReading) == 0) break;
  }
}

// The hook looks for a display once, at the first wait; without one the
// headless layer runs as before. A display named at start makes message
// boxes windows at once (a box may come before the first wait).
// The beep is the display's bell (at the keyboard's volume).
void beep() {
  State& s = state();
  if (!s.dpy) return;
  XBell(s.dpy, 0);
  XFlush(s.dpy);
}

[[maybe_unused]] const bool installed = [] {
  win::set_display_idle(idle);
  win::set_display_beep(beep);
  const char* d = std::getenv("DISPLAY");
  if (d && *d) {
    win::set_answer_source(std::make_shared<win::InputAnswers>());
    // Windows are sized from the desktop before the first wait.
    prepare_xlib();
    if (Display* dpy = XOpenDisplay(nullptr)) {
      take_screen_size(dpy);
      XCloseDisplay(dpy);
    }
  }
  return true;
}();

}  // namespace

void prepare_xlib() {
  static const bool done = [] {
    XInitThreads();
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
    return true;
  }();
  (void)done;
}

bool display_connected() { return state().dpy != nullptr; }

unsigned long x_window_of(HWND top) {
  auto it = state().shown.find(top);
  return it == state().shown.end() ? 0 : it->second.xid;
}

}  // namespace platform::display
