// The type library YORBOLECLib 1.0, as data: for each control its dispatch
// interface (every property and method with its id and type), its event
// interface and its control class, with their help strings and flags.
#pragma once
#include <string>
#include <vector>

#include "controls/control_classes.h"
#include "platform/com/dispatch.h"

namespace yorbolec {

struct Member {
  std::string name;
  platform::com::DISPID id;
  platform::com::VarType type;  // a property's type; Empty for a method
  bool method = false;
};

struct EventInfo {
  std::string name;
  platform::com::DISPID id;
  std::vector<std::pair<std::string, platform::com::VarType>> params;
};

struct ControlTypeInfo {
  Kind kind;
  std::string dispatch_name;  // "_DYorbOLECAction", hidden, dispatch only
  std::string dispatch_help;  // "Dispatch interface for YorbOLECAction Control"
  std::vector<Member> members;
  std::string events_name;  // "_DYorbOLECActionEvents"
  std::string events_help;
  std::vector<EventInfo> events;
  std::string class_name;  // "YorbOLECAction", creatable, a control
  std::string class_help;
};

struct TypeLibrary {
  std::string name = "YORBOLECLib";
  std::string version = "1.0";
  std::string help = "YorbOLEC OLE Control module";
  std::vector<ControlTypeInfo> controls;  // Action ... Input1
};

const TypeLibrary& type_library();

}  // namespace yorbolec
