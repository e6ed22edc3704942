// A registered YORBOLEC (in a registration store of the test's own) and a
// host: a frame window with a form inside, whose event handler records the
// controls' events. Keys and characters go through the platform's input
// queue to the focused window.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "controls/control_base.h"
#include "controls/control_classes.h"
#include "controls/module_exports.h"
#include "platform/com/containment.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/input.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"

namespace olectest {

namespace com = platform::com;
namespace win = platform::win;
namespace g = platform::gdi;
namespace reg = platform::registry;
using yorbolec::Kind;

struct Event {
  int control_id;
  // 1 is a return, with the value and the text as arguments; 2 is a click, whose first argument is
  // the InputID.
  com::DISPID id;
  std::vector<com::Variant> args;
};

// Puts a registry store in a new directory in place of the current one for as long as it lives.
// The old store is set again before the directory is deleted, so the current store is not one
// whose directory is gone.
class TempStore {
 public:
  TempStore() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/olecregXXXXXX";
    m_dir = mkdtemp(tmpl);
    m_store = std::make_shared<reg::Store>(m_dir / "REGISTRY.DAT");
    m_previous = reg::set_store(m_store);
  }
  ~TempStore() {
    reg::set_store(m_previous);
    std::filesystem::remove_all(m_dir);
  }
  reg::Store& store() { return *m_store; }
  const std::filesystem::path& dir() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
  std::shared_ptr<reg::Store> m_store, m_previous;
};

class OlecTest : public ::testing::Test {
 protected:
  // Registration has to come before any control is created, since add() creates them by class ID,
  // and it needs the store that m_temp has already put in place. A failed assertion here keeps the
  // test body from running.
  void SetUp() override {
    g::reset_gdi();
    g::set_fixed_metrics(true);
    win::reset_beeps();
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    com::enable_control_containment();
    m_frame = win::create_window({.class_name = "Frame",
                                  .style = win::WS_VISIBLE,
                                  .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    if (m == win::WM_COMMAND) frame_commands.push_back(LOWORD(wp));
                                    return win::def_window_proc(w, m, wp, lp);
                                  },
                                  .cx = 800,
                                  .cy = 600});
    m_form = win::create_window({.class_name = "Form",
                                 .style = win::WS_VISIBLE,
                                 .parent = m_frame,
                                 .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (m == win::WM_COMMAND) form_commands.push_back(LOWORD(wp));
                                   return win::def_window_proc(w, m, wp, lp);
                                 },
                                 .cx = 780,
                                 .cy = 560});
    com::set_event_handler(m_form, [this](HWND, int id, com::DISPID e, const std::vector<com::Variant>& args) {
      // Recorded before the hook runs, so events that the hook itself causes come after this one.
      events.push_back({id, e, args});
      if (on_event) on_event(id, e, args);
    });
  }
  // The window procedures point to this object and its lists, so the windows go while the members
  // still exist.
  void TearDown() override {
    win::reset_window_system();
    g::set_fixed_metrics(false);
    g::reset_gdi();
  }

  // w and h are sizes, while RECT wants edges: the defaults give left 10, top 10, right 210 and
  // bottom 40.
  HWND add(Kind kind, int id, int w = 200, int h = 30, int x = 10, int y = 10) {
    return com::create_control(yorbolec::control_clsid(kind), m_form, id, RECT{x, y, x + w, y + h}, win::WS_VISIBLE);
  }
  static std::shared_ptr<yorbolec::ControlBase> control(HWND h) {
    return std::dynamic_pointer_cast<yorbolec::ControlBase>(com::control_of(h));
  }
  static void set(HWND h, com::DISPID id, const com::Variant& v) { com::set_property(com::dispatch_of(h), id, v); }
  static com::Variant get(HWND h, com::DISPID id) {
    com::Variant v;
    com::dispatch_of(h).get_property(id, &v);
    return v;
  }
  static void key(UINT vk) {
    win::press_key(vk);
    win::pump_messages();
  }
  // The modifier goes down before the key and up after it, and all of it is injected before the
  // one pump.
  static void key_with(UINT modifier, UINT vk) {
    win::inject_key(modifier, true);
    win::press_key(vk);
    win::inject_key(modifier, false);
    win::pump_messages();
  }
  static void type(const std::string& s) {
    win::inject_chars(s);
    win::pump_messages();
  }

  // As the first member it is built before the others and destroyed after them.
  TempStore m_temp;
  HWND m_frame = 0, m_form = 0;
  std::vector<Event> events;
  std::function<void(int, com::DISPID, const std::vector<com::Variant>&)> on_event;
  std::vector<UINT> frame_commands, form_commands;
};

}  // namespace olectest
