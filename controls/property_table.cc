// The property table with each control's defaults.
#include "controls/property_table.h"

#include "shared/olec_state.h"

#include <array>
#include <strings.h>

#include <string>

namespace yorbolec {
namespace {

using platform::com::Variant;
using platform::com::VarType;

// The custom properties in persisted order, each with where its default
// lies in the hosts' record of a control's initial state.
struct Row {
  // Reported to callers as the property name; find_property compares it without regard to case.
  const char* name;
  platform::com::DISPID id;
  // The key is independent of the name and need not match it: BorderType persists under
  // BoyderType, so data already saved depends on that exact spelling.
  const char* key;
  OnSet on_set;
  // A pointer to member rather than a value, so one row serves every kind: build() applies it to
  // that kind's own OlecState. It can reach int16_t members only, which is why these rows all
  // become I2.
  int16_t olec::OlecState::*initial;
};

const Row kCommon[] = {
    {"BorderType", dispid::BorderType, "BoyderType", OnSet::Repaint, &olec::OlecState::border_type},
    {"BevelWidth", dispid::BevelWidth, "BevelWidth", OnSet::Repaint, &olec::OlecState::bevel_width},
    {"Alignment", dispid::Alignment, "Alignment", OnSet::Repaint, &olec::OlecState::alignment},
    {"Line", dispid::Line, "Line", OnSet::Repaint, &olec::OlecState::line},
    {"ClickFlag", dispid::ClickFlag, "ClickFlag", OnSet::Mark, &olec::OlecState::click_flag},
};

// Added for input kinds only. Ids 6 and 7 here equal DisplayID and FontRate, which build() gives
// to the other kinds, so an id is unique within one kind but not across kinds.
const Row kInput[] = {
    {"MaxCntI", dispid::MaxCntI, "MaxCntI", OnSet::Mark, &olec::OlecState::max_cnt_i},
    {"MaxCntD", dispid::MaxCntD, "MaxCntD", OnSet::Mark, &olec::OlecState::max_cnt_d},
    {"ClrCnt", dispid::ClrCnt, "ClrCnt", OnSet::Mark, &olec::OlecState::clr_cnt},
    {"Mode", dispid::Mode, "Mode", OnSet::Mark, &olec::OlecState::mode},
    {"Shift", dispid::Shift, "Shift", OnSet::Mark, &olec::OlecState::shift},
    {"ActFlag", dispid::ActFlag, "ActFlag", OnSet::Arm, &olec::OlecState::act_flag},
};

// These rows carry no key and no initial member because build() gives each link the same null key
// and a zero window handle.
const struct {
  const char* name;
  platform::com::DISPID id;
} kLinks[] = {
    {"PrvItemCtrl", dispid::PrvItemCtrl}, {"EndingCtrl", dispid::EndingCtrl}, {"PrvPageCtrl", dispid::PrvPageCtrl},
    {"NxtPageCtrl", dispid::NxtPageCtrl}, {"ClrItemCtrl", dispid::ClrItemCtrl}, {"OkItemCtrl", dispid::OkItemCtrl},
    {"ModItemCtrl", dispid::ModItemCtrl}, {"CanItemCtrl", dispid::CanItemCtrl}, {"PrlItemCtrl", dispid::PrlItemCtrl},
    {"NxlItemCtrl", dispid::NxlItemCtrl},
};

// Appends in the order that custom_properties() promises, so moving a block or a row changes the
// persisted order and the member order in the type library.
std::vector<PropertyDef> build(Kind kind) {
  std::vector<PropertyDef> out;
  // The cast needs Kind and OlecKind to number the same controls alike; otherwise a control would
  // take another's defaults.
  olec::OlecState initial = olec::default_state(static_cast<olec::OlecKind>(kind));
  for (auto& r : kCommon) out.push_back({r.name, r.id, VarType::I2, r.key, r.on_set, Variant::i2(initial.*r.initial)});
  if (is_input(kind)) {
    for (auto& r : kInput)
      out.push_back({r.name, r.id, VarType::I2, r.key, r.on_set, Variant::i2(initial.*r.initial)});
    out.push_back({"ID", dispid::InputID, VarType::I2, nullptr, OnSet::Mark, Variant::i2(0)});
    for (auto& l : kLinks) out.push_back({l.name, l.id, VarType::Window, nullptr, OnSet::Mark, Variant::window(0)});
  } else {
    out.push_back({"ID", dispid::DisplayID, VarType::I2, nullptr, OnSet::Mark, Variant::i2(0)});
    // Added by hand because its R8 default cannot come from a Row, whose initial is an int16_t.
    if (kind == Kind::Output) out.push_back({"FontRate", dispid::FontRate, VarType::R8, nullptr, OnSet::Mark, Variant::r8(1.0)});
  }
  return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so the PropertyDef pointers that
// find_property returns stay valid. The kind is used directly as an index and must lie between 0
// and kKindCount - 1.
const std::vector<PropertyDef>& custom_properties(Kind kind) {
  static const std::array<std::vector<PropertyDef>, kKindCount> all = [] {
    std::array<std::vector<PropertyDef>, kKindCount> a;
    for (int i = 0; i < kKindCount; ++i) a[i] = build(static_cast<Kind>(i));
    return a;
  }();
  return all[static_cast<size_t>(kind)];
}

// The kind decides what an id means: 6 finds MaxCntI on an input field and ID on the others. Null
// means the id is not in this kind's table.
const PropertyDef* find_property(Kind kind, platform::com::DISPID id) {
  for (auto& p : custom_properties(kind))
    if (p.id == id) return &p;
  return nullptr;
}

// The name is copied into a string because strcasecmp needs a closing NUL, which a string_view
// does not guarantee.
const PropertyDef* find_property(Kind kind, std::string_view name) {
  for (auto& p : custom_properties(kind))
    if (strcasecmp(std::string(name).c_str(), p.name) == 0) return &p;
  return nullptr;
}

platform::com::DISPID id_dispid(Kind kind) { return is_input(kind) ? dispid::InputID : dispid::DisplayID; }

}  // namespace yorbolec
