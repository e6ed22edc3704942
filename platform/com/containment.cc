// Control sites.
#include "platform/com/containment.h"

#include <map>
#include <mutex>

#include "platform/com/persist.h"
#include "platform/com/server.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

namespace platform::com {
namespace {

namespace win = platform::win;

// Handlers by number; the container window carries its number as a
// property, so that a handler goes with its window.
constexpr const char* kHandlerProp = "OlecEventHandler";
// Guards the handler table and g_next_handler. It is not recursive, so no handler may be called
// while it is held.
std::mutex g_mutex;
struct Registered {
  HWND container;
  EventHandler handler;
};
// Callers must hold g_mutex for as long as they use the returned map.
std::map<uintptr_t, Registered>& handlers() {
  static std::map<uintptr_t, Registered> h;
  return h;
}
// Incremented before use, so the first key is 1 and 0 stays free to mean that a window has no
// handler.
uintptr_t g_next_handler = 0;

// Returns a copy, so the handler runs after the lock is released and may itself call
// set_event_handler. An unknown key gives an empty function.
EventHandler handler_of(HWND container) {
  uintptr_t key = win::get_prop(container, kHandlerProp);
  std::lock_guard lock(g_mutex);
  auto it = handlers().find(key);
  return it == handlers().end() ? EventHandler{} : it->second.handler;
}

// What a site window keeps (only windows named by a class id are sites).
struct SiteData {
  std::shared_ptr<OleControl> control;
};

// Passes a control's events to its site's container.
class SiteSink : public EventSink {
 public:
  explicit SiteSink(HWND site) : m_site(site) {}
  void on_event(DISPID id, const std::vector<Variant>& args) override {
    // The parent is looked up at each event, so a handler that was set or replaced after the
    // control's creation is the one that gets it.
    HWND container = win::get_parent(m_site);
    if (auto h = handler_of(container)) h(m_site, win::get_dlg_ctrl_id(m_site), id, args);
  }

 private:
  HWND m_site;
};

// Builds the control in a fixed order: create, load its state, store it, connect events, attach.
// Any step that fails answers -1, which refuses the window.
LRESULT site_create(HWND wnd, const win::CreateInfo* info) {
  auto clsid = parse_guid(info->class_name ? info->class_name : "");
  if (!clsid) return -1;
  std::shared_ptr<ComObject> obj;
  if (failed(create_instance(*clsid, &obj))) return -1;
  auto control = std::dynamic_pointer_cast<OleControl>(obj);
  if (!control) return -1;
  HRESULT hr;
  if (info->create_params) {
    // create_params must point to a std::string. The stream takes a copy of it, so the caller's
    // string is not needed afterwards.
    ByteStream stream(*static_cast<const std::string*>(info->create_params));
    hr = control->load(stream);
  } else {
    hr = control->init_new();
  }
  if (failed(hr)) return -1;
  // The window's data shares ownership of the control, which is how control_of finds it later.
  win::set_window_data(wnd, win::WindowSlot::Host, std::make_shared<SiteData>(SiteData{control}));
  // Connected before attach, so that events fired while attaching already have a sink.
  control->set_event_sink(std::make_shared<SiteSink>(wnd));
  if (!control->attach(wnd)) return -1;
  // The control's own procedure sees its creation too.
  auto proc = win::get_window_proc(wnd);
  // WM_CREATE was delivered to site_proc, so it is passed on by hand to the procedure that attach
  // installed. This relies on attach having replaced site_proc; otherwise the call would enter
  // site_create again.
  return proc ? proc(wnd, win::WM_CREATE, 0, reinterpret_cast<LPARAM>(info)) : 0;
}

// Serves the window until attach replaces the procedure; only creation needs special treatment.
LRESULT site_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == win::WM_CREATE) return site_create(wnd, reinterpret_cast<const win::CreateInfo*>(lp));
  return win::def_window_proc(wnd, msg, wp, lp);
}

}  // namespace

void enable_control_containment() {
  static std::once_flag once;
  std::call_once(once, [] {
    win::set_class_resolver([](const std::string& name, win::WindowClass* out) {
      // A name that is not a class id is declined, so this resolver claims no ordinary window
      // class.
      if (!parse_guid(name)) return false;
      *out = win::WindowClass{name, site_proc, 0x0008 /* CS_DBLCLKS */};
      return true;
    });
  });
}

HWND create_control(const Guid& clsid, HWND parent, int id, const RECT& r, DWORD style, const std::string* persisted) {
  enable_control_containment();
  // The class name carries the class id, which the resolver recognises and site_create parses
  // again. The size comes from the edges: left 10 and right 110 give a width of 100.
  return win::create_window({.class_name = format_guid(clsid),
                             .style = style,
                             .parent = parent,
                             .id = id,
                             .x = r.left,
                             .y = r.top,
                             .cx = r.right - r.left,
                             .cy = r.bottom - r.top,
                             .create_params = persisted});
}

std::shared_ptr<OleControl> control_of(HWND wnd) {
  // The class name is tested first because the Host slot is read as SiteData, which holds only for
  // site windows.
  if (!parse_guid(win::get_class_name(wnd))) return nullptr;
  auto site = win::window_data<SiteData>(wnd, win::WindowSlot::Host);
  return site ? site->control : nullptr;
}

Dispatch& dispatch_of(HWND wnd) {
  auto c = control_of(wnd);
  // No member was being called yet, so the error carries id 0.
  if (!c) throw DispatchError(0, E_NOINTERFACE);
  // The local pointer ends with this call, so the reference is good only while the site window or
  // another owner keeps the control.
  return c->dispatch();
}

std::string persisted_stream(OleControl& control) {
  ByteStream s;
  control.save(s);
  return s.bytes();
}

void set_event_handler(HWND container, EventHandler handler) {
  std::lock_guard lock(g_mutex);
  auto& h = handlers();
  // Handlers of windows that are gone (their property went with them)
  // are dropped as new ones come.
  for (auto it = h.begin(); it != h.end();)
    it = win::get_prop(it->second.container, kHandlerProp) == it->first ? std::next(it) : h.erase(it);
  // The old entry goes before the test for an empty handler, so passing an empty one simply
  // removes it.
  if (uintptr_t old = win::remove_prop(container, kHandlerProp)) h.erase(old);
  if (!handler) return;
  // Keys are not reused. If a destroyed window's handle value is given to a new window, the old
  // entry's key still fails to match the new window's property and the sweep above drops it.
  uintptr_t key = ++g_next_handler;
  h[key] = Registered{container, std::move(handler)};
  win::set_prop(container, kHandlerProp, key);
}

}  // namespace platform::com
