// The type library's description of the interfaces.
#include "controls/type_library.h"

#include <gtest/gtest.h>

#include "controls/control_base.h"
#include "controls/factories.h"

namespace {

using yorbolec::Kind;

// Compares the type library's description with the controls themselves. Names and help texts are
// spot-checked on the first and the last control, then each listed member is looked up by name on
// a freshly made control, so the library and the dispatch code cannot drift apart unnoticed.
TEST(TypeLibrary, DescribesEveryControlsInterfacesWithTheirIds) {
  auto& lib = yorbolec::type_library();
  EXPECT_EQ(lib.help, "YorbOLEC OLE Control module");
  // Asserted because the entries at 0 and 7 are used below.
  ASSERT_EQ(lib.controls.size(), 8u);
  auto& action = lib.controls[0];
  EXPECT_EQ(action.dispatch_name, "_DYorbOLECAction");
  EXPECT_EQ(action.dispatch_help, "Dispatch interface for YorbOLECAction Control");
  EXPECT_EQ(action.events_help, "Event interface for YorbOLECAction Control");
  EXPECT_EQ(action.events[1].params[0].first, "OLECDblClick");
  auto& input1 = lib.controls[7];
  EXPECT_EQ(input1.class_help, "YorbOLECInput1 Control");
  EXPECT_EQ(input1.events.size(), 4u);
  EXPECT_EQ(input1.events[3].name, "OLECRClick");
  EXPECT_EQ(input1.events[2].params[0].first, "OLECIDC");
  // Every member the library lists is served by the control under its id.
  for (auto& c : lib.controls) {
    auto control = yorbolec::make_control(c.kind);
    control->init_new();
    for (auto& m : c.members) {
      platform::com::DISPID id = 0;
      EXPECT_EQ(control->get_id_of_name(m.name, &id), platform::com::S_OK) << m.name;
      EXPECT_EQ(id, m.id) << m.name;
      platform::com::Variant v;
      // A method has no value to read, so for methods only the name and the id are compared.
      if (!m.method) {
        EXPECT_EQ(control->get_property(m.id, &v), platform::com::S_OK) << m.name;
      }
    }
  }
}

}  // namespace
