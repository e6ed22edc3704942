// A top-level window as the desktop draws it, for tests that look at
// pixels or keep a PNG for a person to look at.
#pragma once
#include <cairo.h>

#include <string>

#include "platform/win/types.h"

namespace testsupport {

// The window composed with its controls into an image surface of its
// size, flushed; the caller destroys it.
cairo_surface_t* window_picture(HWND top);

// The same, written to `png` (its folder made); false when it was not.
bool write_window_png(HWND top, const std::string& png);

}  // namespace testsupport
