// The type library built from the property table and the event table.
#include "controls/type_library.h"

#include "controls/property_table.h"

namespace yorbolec {

namespace com = platform::com;
using com::VarType;

namespace {

// Event ids are numbered per kind, so one name can have different ids: OLECClick is 1 in the
// default case and 2 in the others, and Output puts OLECDblClick first. Code that fires an event
// must use the id for its own kind.
std::vector<EventInfo> events_of(Kind k) {
  const std::pair<std::string, VarType> idc{"OLECIDC", VarType::I2};
  // The guide button's double click names its parameter after the event.
  const std::pair<std::string, VarType> dbl_param{k == Kind::Action ? "OLECDblClick" : "OLECIDC", VarType::I2};
  // Built for every kind, but only the CmdIn, Input and Input1 cases put it in their list.
  EventInfo ret{"OLECReturn", 1, {{"ActFlag", VarType::I2}, {"lpString", VarType::Text}}};
  switch (k) {
    case Kind::Output: return {{"OLECDblClick", 1, {dbl_param}}, {"OLECClick", 2, {idc}}};
    case Kind::CmdIn: return {ret, {"OLECClick", 2, {idc}}, {"OLECDblClick", 3, {dbl_param}}};
    case Kind::Input:
    case Kind::Input1:
      return {ret, {"OLECClick", 2, {idc}}, {"OLECDblClick", 3, {dbl_param}}, {"OLECRClick", 4, {idc}}};
    default: return {{"OLECClick", 1, {idc}}, {"OLECDblClick", 2, {dbl_param}}};
  }
}

ControlTypeInfo describe(Kind k) {
  std::string name = control_class(k).name;
  ControlTypeInfo t;
  t.kind = k;
  t.dispatch_name = "_D" + name;
  t.dispatch_help = "Dispatch interface for " + name + " Control";
  t.events_name = "_D" + name + "Events";
  t.events_help = "Event interface for " + name + " Control";
  t.class_name = name;
  t.class_help = name + " Control";
  bool input = is_input(k);
  // These properties have fixed ids from the platform and are not in the custom table, so they are
  // listed here by hand. Input kinds expose their text as Text, the others as Caption, each with
  // its own id.
  t.members = {{input ? "Text" : "Caption", input ? com::DISPID_TEXT : com::DISPID_CAPTION, VarType::Text},
               {"Font", com::DISPID_FONT, VarType::Font},
               {"ForeColor", com::DISPID_FORECOLOR, VarType::Color},
               {"BackColor", com::DISPID_BACKCOLOR, VarType::Color},
               {"BorderStyle", com::DISPID_BORDERSTYLE, VarType::I2}};
  // Properties without a persisted key are included too, since a null key affects persistence and
  // not dispatch.
  for (auto& p : custom_properties(k)) t.members.push_back({p.name, p.id, p.type});
  // The final true marks a method, which is why the type is Empty.
  t.members.push_back({"AboutBox", com::DISPID_ABOUTBOX, VarType::Empty, true});
  t.events = events_of(k);
  return t;
}

}  // namespace

// Built once, on the first call, with the controls in the order control_classes() gives them.
const TypeLibrary& type_library() {
  static const TypeLibrary lib = [] {
    TypeLibrary l;
    for (auto& c : control_classes()) l.controls.push_back(describe(c.kind));
    return l;
  }();
  return lib;
}

}  // namespace yorbolec
