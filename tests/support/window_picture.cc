// Composing a window into a picture for the tests.
#include "tests/support/window_picture.h"

#include <filesystem>

#include "platform/display/x11_paint.h"
#include "platform/win/geometry.h"

namespace testsupport {

cairo_surface_t* window_picture(HWND top) {
  RECT r{};
  platform::win::get_window_rect(top, &r);
  // The picture has the window's size, not its position: a rectangle from (100, 50) to (420, 290)
  // gives 320 by 240 pixels.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.right - r.left, r.bottom - r.top);
  cairo_t* cr = cairo_create(s);
  platform::display::compose_window(cr, top);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

bool write_window_png(HWND top, const std::string& png) {
  cairo_surface_t* s = window_picture(top);
  std::error_code ec;
  const auto folder = std::filesystem::path(png).parent_path();
  // A bare file name has an empty parent and needs no folder. The error code keeps a failure here
  // from throwing; it then shows as a failed write below.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const bool written = cairo_surface_write_to_png(s, png.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return written;
}

}  // namespace testsupport
