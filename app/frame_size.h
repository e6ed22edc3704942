// The main window's size rule: from the desktop's right edge R and bottom
// edge B, height (R + 1) x 740 / 1024 and width (B + 1) x 1024 / 768, cut
// towards zero; 1025 x 739 when R >= 1024 or B >= 768; always at (0, 0).
// (The axes cross as the program always had them: on the 4:3 desktops it
// runs on both ways give the same window.)
#pragma once
#include "platform/win/types.h"

namespace app4070 {

RECT frame_rect(const RECT& desktop);

}  // namespace app4070
