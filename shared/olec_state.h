// The form controls as their hosts know them without linking the control
// module: the eight control kinds, their class ids, and the initial state
// a dialog template carries for each (the control's persisted stream:
// version, extent, stock mask, caption or text, colours, font, border
// style, then the 16-bit custom values in table order).
#pragma once
#include <cstdint>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/variant.h"

namespace olec {

// In the order of the class ids.
enum class OlecKind { Action, Cmd, CmdIn, Input, Item, Output, Panel, Input1 };

constexpr bool is_input_kind(OlecKind k) { return k == OlecKind::CmdIn || k == OlecKind::Input || k == OlecKind::Input1; }

// {3F961564-...} (Action) to {3F961580-...} (Input1).
platform::com::Guid class_id(OlecKind kind);
// The same as text, the name a dialog item is created by.
std::string class_name(OlecKind kind);

// Stock defaults: button text and button face (system colours).
inline constexpr uint32_t kDefaultForeColor = 0x80000012;
inline constexpr uint32_t kDefaultBackColor = 0x8000000F;
inline platform::com::FontDesc default_font() { return {"ＭＳ Ｐゴシック", 90000, 400, 128, false, false, false}; }

struct OlecState {
  int32_t extent_x = 0;  // HIMETRIC; the control takes its window's size
  int32_t extent_y = 0;
  std::string text;  // Caption on the display controls, Text on the input fields
  uint32_t fore_color = kDefaultForeColor;
  uint32_t back_color = kDefaultBackColor;
  platform::com::FontDesc font = default_font();
  int16_t border_style = 0;
  int16_t border_type = 0, bevel_width = 2, alignment = 1, line = 1, click_flag = 0;
  // Input fields only.
  int16_t max_cnt_i = 0, max_cnt_d = 0, clr_cnt = 0, mode = 1, shift = 1, act_flag = 0;
};

inline constexpr uint32_t kStateVersion = 0x00010000;

// Every property at the control's default.
OlecState default_state(OlecKind kind);

// The persisted stream, as a template's creation data.
std::string persisted(OlecKind kind, const OlecState& state);

}  // namespace olec
