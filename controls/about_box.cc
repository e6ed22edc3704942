// "About YorbOLEC... Control": icon 1, the name and version, OK.
#include "controls/about_box.h"

#include "platform/win/controls/controls.h"
#include "platform/win/messages.h"

namespace yorbolec {

namespace win = platform::win;

// Builds the About dialog as an in-memory template whose caption and version line carry the
// control's class name, and runs it modally over the owner window.
win::DialogTemplate about_box_template(Kind kind) {
  std::string name = control_class(kind).name;
  win::DialogTemplate t;
  t.caption = "About " + name + " Control";
  t.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;
  t.cx = 260;
  t.cy = 55;
  t.font_face = "ＭＳ Ｐゴシック";
  t.font_points = 9;
  // The static items share id -1 because nothing addresses them. The button ends at 221 + 32 = 253
  // of 260, leaving a margin of 7.
  t.items = {
      {.class_name = win::kStaticClass, .id = -1, .x = 10, .y = 10, .cx = 20, .cy = 20, .text = "#1",
       .style = win::SS_ICON},
      {.class_name = win::kStaticClass, .id = -1, .x = 40, .y = 10, .cx = 170, .cy = 8,
       .text = name + " Control, Version 1.0"},
      {.class_name = win::kButtonClass, .id = win::IDOK, .x = 221, .y = 7, .cx = 32, .cy = 14, .text = "OK",
       .style = win::BS_DEFPUSHBUTTON | win::WS_GROUP | win::WS_TABSTOP},
  };
  return t;
}

void show_about_box(Kind kind, HWND owner) {
  // The callback gives no result for any message, so closing on OK is left to dialog_box.
  win::dialog_box(about_box_template(kind), owner, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
}

}  // namespace yorbolec
