// Window surfaces and their DCs.
#include "platform/gdi/window_surface.h"

#include "platform/gdi/internal.h"

namespace platform::gdi {

using namespace detail;

namespace {

// Both get_dc overloads call this with the table's lock held. The DC is given the window's handle,
// not its surface, and starts with a black pen, a white brush and the system font.
HDC new_window_dc(HWND hwnd) {
  Object o{ObjectKind::Dc};
  o.dc = std::make_unique<Dc>();
  o.dc->kind = DcKind::Window;
  o.dc->hwnd = hwnd;
  o.dc->state.pen = get_stock_object(BLACK_PEN);
  o.dc->state.brush = get_stock_object(WHITE_BRUSH);
  o.dc->state.font = get_stock_object(SYSTEM_FONT);
  return add(std::move(o));
}

}  // namespace

HDC get_dc(HWND hwnd, int width, int height) {
  if (!hwnd || width <= 0 || height <= 0) return 0;
  Lock lock(table().mutex);
  auto& windows = table().windows;
  auto it = windows.find(hwnd);
  // A surface of the right size is kept as it is, so repeated calls preserve what was drawn.
  bool same = it != windows.end() && cairo_image_surface_get_width(it->second->surface) == width &&
              cairo_image_surface_get_height(it->second->surface) == height;
  if (!same) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    // White goes down first and the old pixels over it at the origin: growing from 100 to 120 wide
    // leaves 20 white columns at the right, while shrinking crops.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (it != windows.end()) {
      cairo_set_source_surface(cr, it->second->surface, 0, 0);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    // Replaces the table's entry only now, because the old surface had to stay there until it was
    // copied.
    windows[hwnd] = std::make_shared<Surface>(s);
  }
  return new_window_dc(hwnd);
}

HDC get_dc(HWND hwnd) {
  Lock lock(table().mutex);
  return table().windows.count(hwnd) ? new_window_dc(hwnd) : 0;
}

int release_dc(HWND hwnd, HDC hdc) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  // The handle must be a window DC made for this same window; otherwise nothing is erased. The
  // window's surface stays in the table for the next get_dc.
  if (!dc || dc->kind != DcKind::Window || dc->hwnd != hwnd) return 0;
  table().objects.erase(hdc);
  return 1;
}

SIZE window_surface_size(HWND hwnd) {
  Lock lock(table().mutex);
  auto it = table().windows.find(hwnd);
  if (it == table().windows.end()) return {0, 0};
  return {cairo_image_surface_get_width(it->second->surface), cairo_image_surface_get_height(it->second->surface)};
}

bool paint_window_surface(HWND hwnd, cairo_t* cr, double x, double y) {
  Lock lock(table().mutex);
  auto it = table().windows.find(hwnd);
  if (it == table().windows.end()) return false;
  // The context keeps this surface as its source on return; pixels outside the surface's area are
  // left untouched.
  cairo_set_source_surface(cr, it->second->surface, x, y);
  cairo_paint(cr);
  return true;
}

bool destroy_window_surface(HWND hwnd) {
  Lock lock(table().mutex);
  return table().windows.erase(hwnd) > 0;
}

// Composes on a separate surface, so the window's own pixels are not changed. Later children cover
// earlier ones, and parts beyond the window's size are cut off.
bool write_window_png(HWND hwnd, const std::string& path, const std::vector<ChildSurface>& children) {
  Lock lock(table().mutex);
  auto& windows = table().windows;
  auto it = windows.find(hwnd);
  if (it == windows.end()) return false;
  cairo_surface_t* base = it->second->surface;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(base),
                                                    cairo_image_surface_get_height(base));
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, base, 0, 0);
  cairo_paint(cr);
  for (const auto& child : children) {
    auto c = windows.find(child.hwnd);
    // A child that has no surface is skipped and does not fail the picture.
    if (c == windows.end()) continue;
    cairo_set_source_surface(cr, c->second->surface, child.x, child.y);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok;
}

}  // namespace platform::gdi
