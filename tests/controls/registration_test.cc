// The module's registration entries and entry points.
#include <fstream>
#include <sstream>

#include "controls/control_classes.h"
#include "controls/factories.h"
#include "controls/module_exports.h"
#include "olec_fixture.h"
#include "platform/com/server.h"

namespace olectest {
namespace {

// Drives the module's exported entry points and checks what they write to the registration store,
// which class objects they hand out and what a dialog can build from a registered class id. Cases
// that register or unregister hold a TempStore for their whole length, so their entries stay out
// of other cases. Comparing the store's file byte for byte shows that a second registration
// changes nothing, and injected write failures show which error code each stage gives.
std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// COM reads ThreadingModel from this subkey, not from the class key itself.
std::string inproc(const com::Guid& id) { return com::class_key(id) + "\\InprocServer32"; }

TEST(Registration, EveryControlClassIsApartmentThreadedAndNoPageIs) {
  TempStore t;
  ASSERT_EQ(DllRegisterServer(), com::S_OK);
  for (auto& c : yorbolec::control_classes()) {
    EXPECT_EQ(t.store().get_value(inproc(yorbolec::control_clsid(c.kind)), "ThreadingModel"), "Apartment") << c.name;
    EXPECT_FALSE(t.store().get_value(inproc(yorbolec::page_clsid(c.kind)), "ThreadingModel")) << c.name;
    // An empty value name reads the key's default value, which holds the class's display name.
    EXPECT_EQ(t.store().get_value(com::class_key(yorbolec::control_clsid(c.kind)), ""), std::string(c.name) + " Control");
    EXPECT_EQ(t.store().get_value(com::class_key(yorbolec::page_clsid(c.kind)), ""),
              std::string(c.name) + " Property Page");
    // 131473 is 0x20191, the status a control reports through misc_status, stored as decimal text.
    EXPECT_EQ(t.store().get_value(com::class_key(yorbolec::control_clsid(c.kind)) + "\\MiscStatus\\1", ""), "131473");
    EXPECT_EQ(com::class_id_from_prog_id(c.prog_id), yorbolec::control_clsid(c.kind));
  }
  EXPECT_TRUE(t.store().key_exists("HKEY_CLASSES_ROOT\\TypeLib\\{3F961561-E024-11D1-BA09-444553540000}\\1.0"));
}

TEST(Registration, RegisteringTwiceGivesTheSameStoreAndUnregisteringLeavesNothing) {
  TempStore t;
  ASSERT_EQ(DllRegisterServer(), com::S_OK);
  std::string once = file_text(t.store().file());
  ASSERT_EQ(DllRegisterServer(), com::S_OK);
  EXPECT_EQ(file_text(t.store().file()), once);
  ASSERT_EQ(DllUnregisterServer(), com::S_OK);
  // Only the shared keys every server's entries hang below remain.
  EXPECT_EQ(t.store().all_keys(), (std::vector<std::string>{"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT\\CLSID",
                                                            "HKEY_CLASSES_ROOT\\TypeLib"}));
}

TEST(Registration, InjectedFailuresGiveTheTwoErrorCodes) {
  struct Case {
    int succeed_first;
    com::HRESULT expected;
  };
  // The type library takes four writes; the first class entry comes next.
  for (auto c : {Case{0, com::SELFREG_E_TYPELIB}, Case{4, com::SELFREG_E_CLASS}, Case{40, com::SELFREG_E_CLASS}}) {
    TempStore t;
    // The second argument is the number of writes let through before failures begin. With 0 the
    // first library write fails; with 4 the library is complete and the first class write fails;
    // with 40 a later class entry fails.
    t.store().fail_writes(-1, c.succeed_first);
    EXPECT_EQ(DllRegisterServer(), c.expected) << c.succeed_first;
    // Injection ends here, before the store is read.
    t.store().fail_writes(0);
    // No threading model was written after a failed class entry.
    EXPECT_FALSE(t.store().get_value(inproc(yorbolec::control_clsid(Kind::Input1)), "ThreadingModel"));
  }
  TempStore t;
  ASSERT_EQ(DllRegisterServer(), com::S_OK);
  // The very first removal fails, so the library's keys are still there for the second attempt
  // below.
  t.store().fail_writes(1);
  EXPECT_EQ(DllUnregisterServer(), com::SELFREG_E_TYPELIB);
  // The library's version key and its own key go first.
  t.store().fail_writes(1, 2);
  // Two removals succeed and finish the library, so the third, which fails, belongs to a class and
  // gives the other code.
  EXPECT_EQ(DllUnregisterServer(), com::SELFREG_E_CLASS);
}

TEST(Registration, ClassObjectsAnswerForTheSixteenClassesOnly) {
  void* out = nullptr;
  for (auto& c : yorbolec::control_classes()) {
    // Eight controls with a control class and a page class each make the sixteen.
    for (auto id : {yorbolec::control_clsid(c.kind), yorbolec::page_clsid(c.kind)}) {
      ASSERT_EQ(DllGetClassObject(&id, &com::kIidClassFactory, &out), com::S_OK);
      EXPECT_EQ(static_cast<com::ClassFactory*>(out)->class_id(), id);
    }
  }
  auto lib = yorbolec::type_library_id();
  // The library's id is a real id of this module but names no class. Below, the same id stands in
  // as an interface that the class factory does not have.
  EXPECT_EQ(DllGetClassObject(&lib, &com::kIidClassFactory, &out), com::CLASS_E_CLASSNOTAVAILABLE);
  auto id = yorbolec::control_clsid(Kind::Item);
  EXPECT_EQ(DllGetClassObject(&id, &lib, &out), com::E_NOINTERFACE);
  // The class objects obtained above do not hold the module; only the object created in the next
  // block does.
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
  {
    // The inner scope destroys the only reference to the object, which lets the module answer S_OK
    // again after it.
    std::shared_ptr<com::ComObject> obj;
    ASSERT_EQ(DllGetClassObject(&id, &com::kIidClassFactory, &out), com::S_OK);
    static_cast<com::ClassFactory*>(out)->create_instance(&obj);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
}

TEST_F(OlecTest, DialogTemplatesCreateControlsByClassIdWithTheirPersistedState) {
  auto label = yorbolec::make_control(Kind::Item);
  label->init_new();
  label->put_property(com::DISPID_CAPTION, com::Variant::text("品番"));
  label->put_property(yorbolec::dispid::Alignment, com::Variant::i2(6));
  // The persisted stream is taken as a string so that the template can carry it as creation data.
  std::string state = com::persisted_stream(*label);
  win::DialogTemplate t;
  t.cx = 200;
  t.cy = 100;
  t.style = win::WS_POPUP;
  t.items = {{.class_name = com::format_guid(yorbolec::control_clsid(Kind::Item)), .id = 2001, .x = 4, .y = 4, .cx = 60,
              .cy = 12, .creation_data = state},
             {.class_name = com::format_guid(yorbolec::control_clsid(Kind::Input)), .id = 3001, .x = 70, .y = 4,
              .cx = 60, .cy = 12}};
  HWND dlg = win::create_dialog(t, m_frame, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
  ASSERT_NE(dlg, 0u);
  HWND item = win::get_dlg_item(dlg, 2001);
  EXPECT_EQ(get(item, com::DISPID_CAPTION).as_text(), "品番");
  EXPECT_EQ(win::get_window_text(item), "品番");
  EXPECT_EQ(get(item, yorbolec::dispid::Alignment).as_i2(), 6);
  // This item has no creation data, so it starts with the defaults of init_new.
  EXPECT_EQ(get(win::get_dlg_item(dlg, 3001), yorbolec::dispid::Mode).as_i2(), 1);
  // A class id that is not registered makes no control.
  t.items = {{.class_name = "{00000000-1111-2222-3333-444444444444}", .id = 9}};
  // One item that cannot be created makes the whole dialog fail, not just that item.
  EXPECT_EQ(win::create_dialog(t, m_frame, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }), 0u);
}

}  // namespace
}  // namespace olectest
