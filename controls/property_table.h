// The custom properties, declared once by name, dispatch id, type,
// persisted key and default per control: the table serves dispatch, the
// property bag and stream, and the property pages alike.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "controls/control_classes.h"
#include "platform/com/dispatch.h"

namespace yorbolec {

enum class OnSet { Repaint, Mark, Arm };

struct PropertyDef {
  const char* name;
  platform::com::DISPID id;
  platform::com::VarType type;
  const char* key;  // persisted key; null: not persisted
  OnSet on_set;
  platform::com::Variant default_value;
};

// The control's custom properties in table order (the persisted order).
const std::vector<PropertyDef>& custom_properties(Kind kind);
const PropertyDef* find_property(Kind kind, platform::com::DISPID id);
const PropertyDef* find_property(Kind kind, std::string_view name);

// Dispatch ids of the custom properties.
namespace dispid {
inline constexpr platform::com::DISPID BorderType = 1, BevelWidth = 2, Alignment = 3, Line = 4, ClickFlag = 5;
inline constexpr platform::com::DISPID DisplayID = 6, FontRate = 7;
inline constexpr platform::com::DISPID MaxCntI = 6, MaxCntD = 7, ClrCnt = 8, Mode = 9, Shift = 10, ActFlag = 11;
inline constexpr platform::com::DISPID PrvItemCtrl = 12, EndingCtrl = 13, PrvPageCtrl = 14, NxtPageCtrl = 15;
inline constexpr platform::com::DISPID InputID = 16;
inline constexpr platform::com::DISPID ClrItemCtrl = 17, OkItemCtrl = 18, ModItemCtrl = 19, CanItemCtrl = 20,
                                       PrlItemCtrl = 21, NxlItemCtrl = 22;
}  // namespace dispid

// The `ID` property's dispatch id on this control.
platform::com::DISPID id_dispid(Kind kind);

}  // namespace yorbolec
