// Registering the YORBOLEC library file and creating its controls from a
// dialog template by class id, in a program that does not link it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/com/containment.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/input.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/window.h"

namespace {

namespace com = platform::com;
namespace win = platform::win;
namespace reg = platform::registry;

// Registers the control library in a registry store of its own, lets go of it, and then creates a
// control from a dialog template that knows nothing but the class id. Typing into that control and
// pressing Enter must bring an event back to the dialog's handler, which shows that loading,
// containment, properties and events work across the library boundary. The previous store is put
// back at the end.
const char* kInput = "{3F961570-E024-11D1-BA09-444553540000}";

TEST(ByClassId, TheRegisteredLibraryIsLoadedWhenATemplateNamesItsClass) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/olecloadXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  auto previous = reg::set_store(std::make_shared<reg::Store>(dir / "REGISTRY.DAT"));
  {
    // As an installer registers it.
    void* lib = dlopen(YORBOLEC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto reg_server = reinterpret_cast<com::HRESULT (*)()>(dlsym(lib, "DllRegisterServer"));
    ASSERT_NE(reg_server, nullptr);
    EXPECT_EQ(reg_server(), com::S_OK);
    // Gives up the test's own handle, so the dialog below depends on the path that registration
    // stored.
    dlclose(lib);
  }
  auto path = reg::store().get_value(com::class_key(*com::parse_guid(kInput)) + "\\InprocServer32", "");
  ASSERT_TRUE(path);
  // The stored path must already be canonical, as only the expected side is resolved here.
  EXPECT_EQ(std::filesystem::path(*path), std::filesystem::canonical(YORBOLEC_PATH));

  com::enable_control_containment();
  HWND frame = win::create_window({.class_name = "Frame", .style = win::WS_VISIBLE, .cx = 400, .cy = 200});
  win::DialogTemplate t;
  t.style = win::WS_CHILD | win::WS_VISIBLE;
  t.cx = 200;
  t.cy = 60;
  t.items = {{.class_name = kInput, .id = 3001, .x = 4, .y = 4, .cx = 80, .cy = 12}};
  HWND dlg = win::create_dialog(t, frame, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
  ASSERT_NE(dlg, 0u);
  std::vector<std::pair<int, std::string>> returned;
  // Captures the local vector by reference, so it may run only while this test does. Events with
  // other ids are ignored.
  com::set_event_handler(dlg, [&](HWND, int, com::DISPID id, const std::vector<com::Variant>& a) {
    if (id == 1) returned.push_back({a[0].as_i2(), a[1].as_text()});
  });
  HWND field = win::get_dlg_item(dlg, 3001);
  auto& disp = com::dispatch_of(field);
  com::set_property(disp, 9, com::Variant::i2(3));   // Mode MIX
  com::set_property(disp, 6, com::Variant::i2(4));   // MaxCntI
  com::set_property(disp, 11, com::Variant::i2(0));  // ActFlag: arms
  win::set_focus(field);
  win::inject_chars("ab");
  win::press_key(0x0D);
  win::pump_messages();
  ASSERT_EQ(returned.size(), 1u);
  // Two characters were typed into a field of four, and the event carries the text padded with
  // blanks to that length.
  EXPECT_EQ(returned[0], (std::pair<int, std::string>{0, "ab  "}));
  win::reset_window_system();
  reg::set_store(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
