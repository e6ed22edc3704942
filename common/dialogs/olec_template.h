// Dialog-template items for the form controls: the item is named by the
// control's class id and carries its initial state as the persisted
// stream, so the control comes up with it when the dialog is created.
//
//   auto st = olec::default_state(olec::OlecKind::Input);
//   st.mode = 3; st.max_cnt_i = 8; st.clr_cnt = 8;
//   tmpl.items.push_back(olec_item(olec::OlecKind::Input, 3001, 60, 10, 80, 12, st));
#pragma once
#include "platform/win/dialog.h"
#include "shared/olec_state.h"

namespace yorb32 {

inline platform::win::DialogItem olec_item(olec::OlecKind kind, int id, int x, int y, int cx, int cy,
                                           const olec::OlecState& state, DWORD style = 0, bool hidden = false) {
  platform::win::DialogItem item;
  item.class_name = olec::class_name(kind);
  item.id = id;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = style;
  item.creation_data = olec::persisted(kind, state);
  item.hidden = hidden;
  return item;
}

// With every property at the control's default and the given text.
inline platform::win::DialogItem olec_item(olec::OlecKind kind, int id, int x, int y, int cx, int cy,
                                           const std::string& text = {}) {
  olec::OlecState state = olec::default_state(kind);
  state.text = text;
  return olec_item(kind, id, x, y, cx, cy, state);
}

}  // namespace yorb32
