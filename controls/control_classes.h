// The eight control classes of the module: their names, identifiers,
// program ids, type strings and resource numbers, in the order the type
// library numbers them (Action, Cmd, CmdIn, Input, Item, Output, Panel,
// Input1).
#pragma once
#include <array>
#include <atomic>
#include <string>

#include "platform/com/guid.h"

namespace yorbolec {

enum class Kind { Action, Cmd, CmdIn, Input, Item, Output, Panel, Input1 };
inline constexpr int kKindCount = 8;

struct ControlClass {
  Kind kind;
  const char* name;          // "YorbOLECAction"
  const char* ctrl_class;    // "CYorbOLECActionCtrl"
  const char* page_class;    // "CYorbOLECActionPropPage"
  uint32_t first_id;         // first group of the dispatch interface's id
  const char* prog_id;       // "YORBOLEC.YorbOLECActionCtrl.1"
  const char* page_prog_id;  // "YORBOLEC.YorbOLECActionPropPage.1"
  int type_string_id;        // odd ids; the page's is the next one
  int bitmap;                // toolbox bitmap, About dialog
  int page_dialog;           // 100 ... 107
};

const std::array<ControlClass, kKindCount>& control_classes();
const ControlClass& control_class(Kind kind);

// The four identifiers of a class: dispatch interface, event interface,
// control class, property page.
platform::com::Guid dispatch_iid(Kind kind);
platform::com::Guid events_iid(Kind kind);
platform::com::Guid control_clsid(Kind kind);
platform::com::Guid page_clsid(Kind kind);
platform::com::Guid type_library_id();

// "YorbOLECAction Control", "YorbOLECAction Property Page".
std::string user_type(Kind kind);
std::string page_type(Kind kind);

// The module's string table: the sixteen type strings (1-16) and the
// page captions "General" (100-107); "" for any other id.
std::string load_string(int id);

// The three input fields.
constexpr bool is_input(Kind k) { return k == Kind::CmdIn || k == Kind::Input || k == Kind::Input1; }

// Controls and pages alive in the process (the module may unload at 0).
std::atomic<int>& live_objects();

// What each control reports as its miscellaneous status (131473).
inline constexpr uint32_t kMiscStatus = 0x20191;

}  // namespace yorbolec
