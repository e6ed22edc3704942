// Defaults and the persisted stream of the form controls.
#include "shared/olec_state.h"

#include "platform/com/persist.h"

namespace olec {

platform::com::Guid class_id(OlecKind kind) {
  // The ids step by 4 in enum order, so reordering OlecKind would change them: CmdIn, with value
  // 2, gets 0x3F96156C.
  return {0x3F961564u + 4u * static_cast<uint32_t>(kind), 0xE024, 0x11D1, {0xBA, 0x09, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
}

std::string class_name(OlecKind kind) { return platform::com::format_guid(class_id(kind)); }

OlecState default_state(OlecKind kind) {
  OlecState s;
  // BorderType, Alignment and ClickFlag differ per control.
  static const int16_t border[] = {1, 1, 0, 0, 1, 0, 1, 0};
  // All three tables are indexed by the OlecKind value, so each needs one entry per kind in enum
  // order; Panel, at index 6, gets 1, 4 and 2.
  static const int16_t align[] = {1, 1, 1, 1, 4, 7, 4, 1};
  static const int16_t click[] = {1, 0, 0, 0, 0, 0, 2, 0};
  auto i = static_cast<size_t>(kind);
  s.border_type = border[i];
  s.alignment = align[i];
  s.click_flag = click[i];
  if (kind == OlecKind::CmdIn) {
    s.max_cnt_i = 3;
    s.clr_cnt = 3;
  }
  return s;
}

std::string persisted(OlecKind kind, const OlecState& s) {
  platform::com::ByteStream out;
  bool input = is_input_kind(kind);
  out.write_u32(kStateVersion);
  out.write_u32(static_cast<uint32_t>(s.extent_x));
  out.write_u32(static_cast<uint32_t>(s.extent_y));
  out.write_u32(input ? 0x3D : 0x2F);
  out.write_text(s.text);
  out.write_u32(s.fore_color);
  out.write_u32(s.back_color);
  out.write_font(s.font);
  out.write_u16(static_cast<uint16_t>(s.border_style));
  // The casts keep the bit pattern, so a value of -1 is written as 0xFFFF.
  for (int16_t v : {s.border_type, s.bevel_width, s.alignment, s.line, s.click_flag})
    out.write_u16(static_cast<uint16_t>(v));
  // CmdIn, Input and Input1 carry six more 16-bit values, so a reader must know the kind to find
  // the end.
  if (input)
    for (int16_t v : {s.max_cnt_i, s.max_cnt_d, s.clr_cnt, s.mode, s.shift, s.act_flag})
      out.write_u16(static_cast<uint16_t>(v));
  return out.bytes();
}

}  // namespace olec
