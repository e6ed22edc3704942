// The class table.
#include "controls/control_classes.h"

namespace yorbolec {
namespace {

using platform::com::Guid;

// Only the first 32 bits vary; the rest is the same for every class and for the type library, so
// two identifiers made here are equal only when their first numbers are.
Guid numbered(uint32_t first) { return Guid{first, 0xE024, 0x11D1, {0xBA, 0x09, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}; }

}  // namespace

const std::array<ControlClass, kKindCount>& control_classes() {
  // Rows must stand in the order of Kind, because control_class() uses the enum value as the
  // index. First ids step by 4 to leave room for four identifiers per class, and type string ids
  // step by 2, one for the control and one for its page.
  static const std::array<ControlClass, kKindCount> table = {{
      {Kind::Action, "YorbOLECAction", "CYorbOLECActionCtrl", "CYorbOLECActionPropPage", 0x3F961562,
       "YORBOLEC.YorbOLECActionCtrl.1", "YORBOLEC.YorbOLECActionPropPage.1", 1, 1, 100},
      {Kind::Cmd, "YorbOLECCmd", "CYorbOLECCmdCtrl", "CYorbOLECCmdPropPage", 0x3F961566, "YORBOLEC.YorbOLECCmdCtrl.1",
       "YORBOLEC.YorbOLECCmdPropPage.1", 3, 2, 101},
      {Kind::CmdIn, "YorbOLECCmdIn", "CYorbOLECCmdInCtrl", "CYorbOLECCmdInPropPage", 0x3F96156A,
       "YORBOLEC.YorbOLECCmdInCtrl.1", "YORBOLEC.YorbOLECCmdInPropPage.1", 5, 3, 102},
      {Kind::Input, "YorbOLECInput", "CYorbOLECInputCtrl", "CYorbOLECInputPropPage", 0x3F96156E,
       "YORBOLEC.YorbOLECInputCtrl.1", "YORBOLEC.YorbOLECInputPropPage.1", 7, 4, 103},
      {Kind::Item, "YorbOLECItem", "CYorbOLECItemCtrl", "CYorbOLECItemPropPage", 0x3F961572,
       "YORBOLEC.YorbOLECItemCtrl.1", "YORBOLEC.YorbOLECItemPropPage.1", 9, 5, 104},
      {Kind::Output, "YorbOLECOutput", "CYorbOLECOutputCtrl", "CYorbOLECOutputPropPage", 0x3F961576,
       "YORBOLEC.YorbOLECOutputCtrl.1", "YORBOLEC.YorbOLECOutputPropPage.1", 11, 6, 105},
      {Kind::Panel, "YorbOLECPanel", "CYorbOLECPanelCtrl", "CYorbOLECPanelPropPage", 0x3F96157A,
       "YORBOLEC.YorbOLECPanelCtrl.1", "YORBOLEC.YorbOLECPanelPropPage.1", 13, 7, 106},
      {Kind::Input1, "YorbOLECInput1", "CYorbOLECInput1Ctrl", "CYorbOLECInput1PropPage", 0x3F96157E,
       "YORBOLEC.YorbOLECInput1Ctrl.1", "YORBOLEC.YorbOLECInput1PropPage.1", 15, 8, 107},
  }};
  return table;
}

const ControlClass& control_class(Kind kind) { return control_classes()[static_cast<size_t>(kind)]; }

// These four add 0 to 3 to the class's first id. Cmd starts at 0x3F961566, so its events are
// 0x3F961567, its control 0x3F961568 and its page 0x3F961569; 0x3F96156A already belongs to CmdIn.
Guid dispatch_iid(Kind k) { return numbered(control_class(k).first_id); }
Guid events_iid(Kind k) { return numbered(control_class(k).first_id + 1); }
Guid control_clsid(Kind k) { return numbered(control_class(k).first_id + 2); }
Guid page_clsid(Kind k) { return numbered(control_class(k).first_id + 3); }
Guid type_library_id() { return numbered(0x3F961561); }

std::atomic<int>& live_objects() {
  static std::atomic<int> count{0};
  return count;
}

std::string load_string(int id) {
  if (id >= 100 && id <= 107) return "General";
  // Odd ids give the control's string and the next even id the page's: 3 is "YorbOLECCmd Control",
  // 4 is "YorbOLECCmd Property Page".
  for (auto& c : control_classes()) {
    if (id == c.type_string_id) return user_type(c.kind);
    if (id == c.type_string_id + 1) return page_type(c.kind);
  }
  return {};
}

std::string user_type(Kind k) { return std::string(control_class(k).name) + " Control"; }
std::string page_type(Kind k) { return std::string(control_class(k).name) + " Property Page"; }

}  // namespace yorbolec
