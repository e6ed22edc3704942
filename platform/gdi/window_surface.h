// The pixels of windows. The window system owns windows; this layer keeps
// its own table from a window's handle to a surface of the window's size,
// so that drawing needs nothing of the window system but the handle and
// the size. A window's surface is white when created; a new size keeps
// the old pixels at the top left.
#pragma once
#include <string>
#include <vector>

#include "platform/gdi/types.h"

namespace platform::gdi {

// A DC on the window's surface, creating it or changing its size. Each
// call gives a new DC that release_dc ends.
HDC get_dc(HWND hwnd, int width, int height);
// A DC on the window's existing surface; 0 when it has none.
HDC get_dc(HWND hwnd);
int release_dc(HWND hwnd, HDC hdc);

SIZE window_surface_size(HWND hwnd);
// Draws the window's surface with its top left at (x, y) of a cairo context
// (the display front end); false when the window has no surface.
bool paint_window_surface(HWND hwnd, struct _cairo* cr, double x, double y);  // {0, 0} without a surface
bool destroy_window_surface(HWND hwnd);

// A window with its children as one PNG: each child's surface is drawn at
// its position (pixels, relative to the window), in the order given.
struct ChildSurface {
  HWND hwnd = 0;
  int x = 0;
  int y = 0;
};
bool write_window_png(HWND hwnd, const std::string& path, const std::vector<ChildSurface>& children = {});

}  // namespace platform::gdi
