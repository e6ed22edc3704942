// The About dialog every control shows for its AboutBox method.
#pragma once
#include "controls/control_classes.h"
#include "platform/win/dialog.h"

namespace yorbolec {

platform::win::DialogTemplate about_box_template(Kind kind);
// Modal; returns when OK closes it.
void show_about_box(Kind kind, HWND owner);

}  // namespace yorbolec
