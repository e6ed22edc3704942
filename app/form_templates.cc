// Both surfaces in "ＭＳ 明朝"; the guides are the only controls whose
// clicks are reported, and their captions are the guide table's labels.
#include "app/form_templates.h"

#include "app/guide_buttons.h"
#include "common/dialogs/olec_template.h"
#include "platform/win/styles.h"

namespace app4070 {

namespace {

using olec::OlecKind;
namespace win = platform::win;

constexpr const char* kFace = "ＭＳ 明朝";

// Starts from the kind's default state, so members not set here keep their defaults.
olec::OlecState state(OlecKind kind, int points, int16_t border_type, int16_t alignment) {
  olec::OlecState s = olec::default_state(kind);
  // The size is scaled by 10000: 12 points are stored as 120000.
  s.font = {kFace, points * 10000, 400, 128, false, false, false};
  s.border_style = 0;
  s.border_type = border_type;
  s.bevel_width = 2;
  s.alignment = alignment;
  s.line = 1;
  s.click_flag = 0;
  return s;
}

// The count serves as both max_cnt_i and clr_cnt: 12 for the form's field, 3 for the command
// field.
olec::OlecState field_state(OlecKind kind, int16_t count) {
  olec::OlecState s = state(kind, 12, 0, 1);
  s.max_cnt_i = count;
  s.max_cnt_d = 0;
  s.clr_cnt = count;
  s.mode = 1;
  s.shift = 1;
  s.act_flag = 0;
  return s;
}

// cx and cy are dialog units, which follow the font, so a change of face or points resizes the
// whole surface.
win::DialogTemplate child_template(int cx, int cy) {
  win::DialogTemplate t;
  t.style = win::WS_CHILD | win::WS_VISIBLE;
  t.cx = cx;
  t.cy = cy;
  t.font_face = kFace;
  t.font_points = 9;
  return t;
}

}  // namespace

const win::DialogTemplate& form_template() {
  // Built once on the first call; the reference stays valid until the program ends, so callers may
  // keep it.
  static const win::DialogTemplate t = [] {
    auto t = child_template(341, 94);
    // The label spans 103 to 183, and the field starts right there.
    t.items.push_back(yorb32::olec_item(OlecKind::Item, kLabelId, 103, 29, 80, 12, state(OlecKind::Item, 12, 1, 4),
                                        win::WS_TABSTOP));
    t.items.push_back(
        yorb32::olec_item(OlecKind::Input, kFieldId, 183, 29, 54, 12, field_state(OlecKind::Input, 12), win::WS_TABSTOP));
    return t;
  }();
  return t;
}

const win::DialogTemplate& command_bar_template() {
  static const win::DialogTemplate t = [] {
    auto t = child_template(406, 20);
    // These are starting positions only; CCommandBar::layout moves the controls to fit the frame's
    // width.
    t.items.push_back(yorb32::olec_item(OlecKind::Cmd, kPromptId, 1, 0, 211, 20, state(OlecKind::Cmd, 12, 1, 1)));
    t.items.push_back(
        yorb32::olec_item(OlecKind::CmdIn, kCommandFieldId, 212, 0, 24, 20, field_state(OlecKind::CmdIn, 3)));
    for (int id = kFirstGuide; id <= kLastGuide; ++id) {
      auto s = state(OlecKind::Action, 9, 1, 4);
      s.click_flag = 1;
      // The lookup cannot come back empty inside the loop's range, and the label points to a
      // literal that outlives the temporary entry.
      s.text = guide_button(id)->label;
      // A step of 17 leaves one unit between buttons 16 wide: 7001 starts at 237 and 7010 at 390,
      // ending at 406, the template's width.
      t.items.push_back(yorb32::olec_item(OlecKind::Action, id, 237 + 17 * (id - kFirstGuide), 0, 16, 20, s));
    }
    return t;
  }();
  return t;
}

}  // namespace app4070
