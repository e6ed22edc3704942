// The template of a list dialog: caption "選択"-style title, ＭＳ 明朝 12 pt,
// a list control on the left and the column of four buttons (OK first, the
// default) at the places the list layout gives them. Header-only, for the
// list dialogs of both libraries.
#pragma once
#include <string>

#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/styles.h"

namespace yorb::dialogs {

struct ListTemplateSpec {
  std::string caption;
  DWORD style = 0;  // of the dialog
  const char* list_class = platform::win::kListBoxClass;
  int list_id = 0;
  DWORD list_style = 0;
  int buttons[4] = {};  // OK, cancel, end, back
  const char* labels[4] = {};
  int button_units = 40;
};

inline platform::win::DialogTemplate list_template(const ListTemplateSpec& s) {
  namespace pw = platform::win;
  pw::DialogTemplate t;
  t.caption = s.caption;
  t.style = s.style;
  t.cx = 72 + s.button_units + 8;
  t.cy = 100;
  t.font_face = "ＭＳ 明朝";
  t.font_points = 12;
  t.items.push_back({s.list_class, s.list_id, 4, 2, 60, 84, "", s.list_style});
  const int tops[4] = {2, 24, 48, 72};
  for (int i = 0; i < 4; ++i)
    t.items.push_back({pw::kButtonClass, s.buttons[i], 72, tops[i], s.button_units, 15, s.labels[i],
                       pw::WS_TABSTOP | (i == 0 ? pw::BS_DEFPUSHBUTTON : pw::BS_PUSHBUTTON)});
  return t;
}

// The list box of the code-list and record pickers.
inline constexpr DWORD kPickerListStyle = platform::win::WS_VSCROLL | platform::win::WS_BORDER |
                                          platform::win::WS_TABSTOP | platform::win::LBS_NOTIFY |
                                          platform::win::LBS_WANTKEYBOARDINPUT |
                                          platform::win::LBS_NOINTEGRALHEIGHT;

}  // namespace yorb::dialogs
