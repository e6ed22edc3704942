/*
 * Works out the main window's rectangle from the desktop's edges: a right edge of 800 and a bottom
 * edge of 600 give 801 x 578.
 */
#include "app/frame_size.h"

namespace app4070 {

RECT frame_rect(const RECT& desktop) {
  double r = desktop.right, b = desktop.bottom;
  LONG height = static_cast<LONG>((r + 1) * 740.0 / 1024.0);
  LONG width = static_cast<LONG>((b + 1) * 1024.0 / 768.0);
  if (desktop.right >= 1024 || desktop.bottom >= 768) {
    width = 1025;
    height = 739;
  }
  return RECT{0, 0, width, height};
}

}  // namespace app4070
