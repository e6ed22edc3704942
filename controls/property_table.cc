// The property table with each control's defaults.
#include "controls/property_table.h"

#include <array>
#include <strings.h>

#include <string>

namespace yorbolec {
namespace {

using platform::com::Variant;
using platform::com::VarType;

// Defaults per control in Kind order: Action, Cmd, CmdIn, Input, Item,
// Output, Panel, Input1.
using PerKind = std::array<int16_t, kKindCount>;

struct Row {
  const char* name;
  platform::com::DISPID id;
  const char* key;
  OnSet on_set;
  PerKind defaults;
};

// Common to all eight, in persisted order.
const Row kCommon[] = {
    {"BorderType", dispid::BorderType, "BoyderType", OnSet::Repaint, {1, 1, 0, 0, 1, 0, 1, 0}},
    {"BevelWidth", dispid::BevelWidth, "BevelWidth", OnSet::Repaint, {2, 2, 2, 2, 2, 2, 2, 2}},
    {"Alignment", dispid::Alignment, "Alignment", OnSet::Repaint, {1, 1, 1, 1, 4, 7, 4, 1}},
    {"Line", dispid::Line, "Line", OnSet::Repaint, {1, 1, 1, 1, 1, 1, 1, 1}},
    {"ClickFlag", dispid::ClickFlag, "ClickFlag", OnSet::Mark, {1, 0, 0, 0, 0, 0, 2, 0}},
};

// The input fields' own, in persisted order (CmdIn, Input, Input1).
struct InputRow {
  const char* name;
  platform::com::DISPID id;
  const char* key;
  OnSet on_set;
  int16_t cmdin, input;  // Input1 as Input
};
const InputRow kInput[] = {
    {"MaxCntI", dispid::MaxCntI, "MaxCntI", OnSet::Mark, 3, 0},
    {"MaxCntD", dispid::MaxCntD, "MaxCntD", OnSet::Mark, 0, 0},
    {"ClrCnt", dispid::ClrCnt, "ClrCnt", OnSet::Mark, 3, 0},
    {"Mode", dispid::Mode, "Mode", OnSet::Mark, 1, 1},
    {"Shift", dispid::Shift, "Shift", OnSet::Mark, 1, 1},
    {"ActFlag", dispid::ActFlag, "ActFlag", OnSet::Arm, 0, 0},
};

const struct {
  const char* name;
  platform::com::DISPID id;
} kLinks[] = {
    {"PrvItemCtrl", dispid::PrvItemCtrl}, {"EndingCtrl", dispid::EndingCtrl}, {"PrvPageCtrl", dispid::PrvPageCtrl},
    {"NxtPageCtrl", dispid::NxtPageCtrl}, {"ClrItemCtrl", dispid::ClrItemCtrl}, {"OkItemCtrl", dispid::OkItemCtrl},
    {"ModItemCtrl", dispid::ModItemCtrl}, {"CanItemCtrl", dispid::CanItemCtrl}, {"PrlItemCtrl", dispid::PrlItemCtrl},
    {"NxlItemCtrl", dispid::NxlItemCtrl},
};

std::vector<PropertySpec> build(Kind kind) {
  std::vector<PropertySpec> out;
  auto k = static_cast<size_t>(kind);
  for (auto& r : kCommon) out.push_back({r.name, r.id, VarType::I2, r.key, r.on_set, Variant::i2(r.defaults[k])});
  if (is_input(kind)) {
    for (auto& r : kInput)
      out.push_back({r.name, r.id, VarType::I2, r.key, r.on_set, Variant::i2(kind == Kind::CmdIn ? r.cmdin : r.input)});
    out.push_back({"ID", dispid::InputID, VarType::I2, nullptr, OnSet::Mark, Variant::i2(0)});
    for (auto& l : kLinks) out.push_back({l.name, l.id, VarType::Window, nullptr, OnSet::Mark, Variant::window(0)});
  } else {
    out.push_back({"ID", dispid::DisplayID, VarType::I2, nullptr, OnSet::Mark, Variant::i2(0)});
    if (kind == Kind::Output) out.push_back({"FontRate", dispid::FontRate, VarType::R8, nullptr, OnSet::Mark, Variant::r8(1.0)});
  }
  return out;
}

}  // namespace

const std::vector<PropertySpec>& custom_properties(Kind kind) {
  static const std::array<std::vector<PropertySpec>, kKindCount> all = [] {
    std::array<std::vector<PropertySpec>, kKindCount> a;
    for (int i = 0; i < kKindCount; ++i) a[i] = build(static_cast<Kind>(i));
    return a;
  }();
  return all[static_cast<size_t>(kind)];
}

const PropertySpec* find_property(Kind kind, platform::com::DISPID id) {
  for (auto& p : custom_properties(kind))
    if (p.id == id) return &p;
  return nullptr;
}

const PropertySpec* find_property(Kind kind, std::string_view name) {
  for (auto& p : custom_properties(kind))
    if (strcasecmp(std::string(name).c_str(), p.name) == 0) return &p;
  return nullptr;
}

platform::com::DISPID id_dispid(Kind kind) { return is_input(kind) ? dispid::InputID : dispid::DisplayID; }

}  // namespace yorbolec
