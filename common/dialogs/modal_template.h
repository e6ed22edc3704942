// The head of the common dialogs' templates: a modal popup with a caption
// bar and a system menu, in the template's font.
#pragma once
#include "platform/win/dialog.h"
#include "platform/win/styles.h"

namespace yorb32 {

inline platform::win::DialogTemplate modal_template(const char* caption, int cx, int cy, const char* face,
                                                    int points, bool centred = false) {
  namespace pw = platform::win;
  pw::DialogTemplate t;
  t.caption = caption;
  t.style = pw::WS_POPUP | pw::WS_VISIBLE | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME | pw::DS_SETFONT |
            (centred ? pw::DS_CENTER : 0);
  t.cx = cx;
  t.cy = cy;
  t.font_face = face;
  t.font_points = points;
  return t;
}

}  // namespace yorb32
