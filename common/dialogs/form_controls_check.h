// A dialog built of form controls cannot open while the control module is
// not registered: instead of returning silently, say so.
#pragma once
#include "platform/win/dialog.h"

namespace yorb32 {

// True when every form control of `tmpl` can be made. Otherwise shows
// which module is missing (captioned `caption`, else the dialog's own
// caption) and answers false.
bool form_controls_ready(HWND owner, const char* caption, const platform::win::DialogTemplate& tmpl);

}  // namespace yorb32
