// Lines, shapes, fills and pixels on cairo.
#include "platform/gdi/draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/internal.h"

namespace platform::gdi {
namespace detail {
namespace {

// Edges in device pixels. map_rect gives them whole and in order; after shape() moves them inwards
// they can fall on halves, and w() or h() can reach zero or less for a thin shape.
struct DevRect {
  double x0, y0, x1, y1;
  double w() const { return x1 - x0; }
  double h() const { return y1 - y0; }
};

// Each edge is rounded on its own, so rectangles that share a logical edge share the pixel edge
// too. Sorting covers flipped axes: in MM_LOMETRIC at 96 dpi, top 0 and bottom 254 map to 0 and
// -96, giving y0 = -96, y1 = 0.
DevRect map_rect(const Dc& dc, double l, double t, double r, double b) {
  double x0 = std::round(map_x(dc, l)), x1 = std::round(map_x(dc, r));
  double y0 = std::round(map_y(dc, t)), y1 = std::round(map_y(dc, b));
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Pen width in device pixels (0 and cosmetic pens: one pixel).
double pen_width(const Dc& dc, const PenDesc& pen) {
  // The x scale alone sets the width: 10 units in MM_LOMETRIC at 96 dpi are 3.78, so 4 pixels.
  // Width 1 isn't scaled and stays one pixel in any mode.
  if (pen.width <= 1) return 1;
  return std::max(1.0, std::round(pen.width * std::abs(scale_x(dc))));
}

// Sets up the pen; false for the null pen.
bool use_pen(cairo_t* cr, const Dc& dc) {
  Object* o = find(dc.state.pen, ObjectKind::Pen);
  if (!o || o->pen.style == PS_NULL) return false;
  double w = pen_width(dc, o->pen);
  set_source(cr, o->pen.color);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  static const double dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
  // Dash lengths are in pixels and apply to one-pixel pens; a wider pen draws solid whatever its
  // style.
  if (w <= 1) {
    switch (o->pen.style) {
      case PS_DASH:
        cairo_set_dash(cr, dash, 2, 0);
        break;
      case PS_DOT:
        cairo_set_dash(cr, dot, 2, 0);
        break;
      case PS_DASHDOT:
        cairo_set_dash(cr, dashdot, 4, 0);
        break;
      case PS_DASHDOTDOT:
        cairo_set_dash(cr, dashdotdot, 6, 0);
        break;
      default:
        break;
    }
  }
  return true;
}

// Sets up a brush as the source; false for the null brush.
bool use_brush(cairo_t* cr, const Dc& dc, HBRUSH handle) {
  Object* o = find(handle, ObjectKind::Brush);
  if (!o || o->brush.null) return false;
  if (o->brush.hatch < 0) {
    set_source(cr, o->brush.color);
    return true;
  }
  // Hatches repeat an 8 x 8 tile. ARGB32 starts out transparent, so unless the mode is OPAQUE the
  // gaps let the earlier drawing show through.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* t = cairo_create(tile);
  cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  if (dc.state.bk_mode == OPAQUE) {
    set_source(t, dc.state.bk_color);
    cairo_paint(t);
  }
  set_source(t, o->brush.color);
  cairo_set_line_width(t, 1);
  int h = o->brush.hatch;
  if (h == HS_HORIZONTAL || h == HS_CROSS) cairo_rectangle(t, 0, 7, 8, 1);
  if (h == HS_VERTICAL || h == HS_CROSS) cairo_rectangle(t, 7, 0, 1, 8);
  cairo_fill(t);
  for (int i = 0; i < 8; ++i) {
    if (h == HS_FDIAGONAL || h == HS_DIAGCROSS) cairo_rectangle(t, i, i, 1, 1);
    if (h == HS_BDIAGONAL || h == HS_DIAGCROSS) cairo_rectangle(t, 7 - i, i, 1, 1);
  }
  cairo_fill(t);
  cairo_destroy(t);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  // The tile repeats from the device origin, not from the shape, so neighbouring fills line up.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, p);
  // The context keeps the pattern and the pattern keeps the tile, so these calls only drop the
  // local references.
  cairo_pattern_destroy(p);
  cairo_surface_destroy(tile);
  return true;
}

// Antialiasing is off, so a pixel is either painted or untouched and edges don't blend.
cairo_t* begin_shapes(Dc& dc) {
  cairo_t* cr = begin_draw(dc);
  if (cr) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  return cr;
}

// Fills the current path with the selected brush, then outlines it with
// the selected pen.
void fill_and_stroke(cairo_t* cr, const Dc& dc) {
  // The brush goes first because use_pen replaces the source and the outline must lie on top. The
  // preserve calls keep the path for the next step, and cairo_new_path drops it at the end.
  if (use_brush(cr, dc, dc.state.brush)) cairo_fill_preserve(cr);
  if (use_pen(cr, dc)) cairo_stroke_preserve(cr);
  cairo_new_path(cr);
}

// A shape's path inside the rectangle, half a pen inside its edges.
template <typename PathFn>
BOOL shape(HDC hdc, int left, int top, int right, int bottom, PathFn path) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return FALSE;
  DevRect r = map_rect(*dc, left, top, right, bottom);
  Object* pen = find(dc->state.pen, ObjectKind::Pen);
  bool null_pen = !pen || pen->pen.style == PS_NULL;
  // Without a pen the platform fills one pixel less to the right and
  // below; with one, the outline runs through the outermost pixels.
  DevRect p = null_pen ? DevRect{r.x0, r.y0, r.x1 - 1, r.y1 - 1} : DevRect{r.x0 + 0.5, r.y0 + 0.5, r.x1 - 0.5, r.y1 - 0.5};
  // With edges 0 and 10, a null pen fills pixels 0 to 8, and a one-pixel pen runs from 0.5 to 9.5,
  // touching pixels 0 and 9. A shape one pixel wide has no inside left, so it draws nothing and
  // still returns TRUE.
  if (p.w() > 0 && p.h() > 0) {
    path(cr, p);
    if (null_pen) {
      if (use_brush(cr, *dc, dc->state.brush)) cairo_fill(cr);
    } else {
      fill_and_stroke(cr, *dc);
    }
  }
  cairo_destroy(cr);
  return TRUE;
}

void rounded_path(cairo_t* cr, const DevRect& p, double rx, double ry) {
  // A radius over half the side would make corners overlap: 20 on a side of 30 becomes 15.
  rx = std::min(rx, p.w() / 2);
  ry = std::min(ry, p.h() / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, p.x0, p.y0, p.w(), p.h());
    return;
  }
  cairo_new_sub_path(cr);
  // A unit arc is scaled to the radii, and the restore takes the scale off again, so the pen
  // stroked later isn't stretched. cairo_arc joins each corner to the last with a straight line,
  // which draws the sides.
  auto corner = [&](double cx, double cy, double a0, double a1) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
  };
  corner(p.x1 - rx, p.y0 + ry, -M_PI / 2, 0);
  corner(p.x1 - rx, p.y1 - ry, 0, M_PI / 2);
  corner(p.x0 + rx, p.y1 - ry, M_PI / 2, M_PI);
  corner(p.x0 + rx, p.y0 + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// On a metafile DC, keeps a call that takes a brush not selected: the
// brush is recorded as it is now and made again for the replay.
template <typename Call>
bool record_brush_call(Dc& dc, HBRUSH brush, Call call) {
  if (dc.kind != DcKind::Metafile) return false;
  // The result of find isn't checked here, so callers must have looked the brush up first, as
  // fill_rect and frame_rect do. The description is copied because the caller may delete the brush
  // before the replay.
  BrushDesc desc = find(brush, ObjectKind::Brush)->brush;
  dc.records->push_back([desc, call](HDC t) {
    HBRUSH b = make_brush(desc);
    call(t, b);
    delete_object(b);
  });
  return true;
}

// The pixel at device (x, y) of an image surface, or null.
uint32_t* pixel_at(cairo_surface_t* s, int x, int y) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return nullptr;
  unsigned char* data = cairo_image_surface_get_data(s);
  return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(s)) + x;
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL move_to(HDC hdc, int x, int y, POINT* previous) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  record_if_metafile(*dc, [x, y](HDC t) { move_to(t, x, y); });
  if (previous) *previous = dc->state.position;
  dc->state.position = {x, y};
  return TRUE;
}

BOOL line_to(HDC hdc, int x, int y) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  if (record_if_metafile(*dc, [x, y](HDC t) { line_to(t, x, y); })) {
    dc->state.position = {x, y};
    return TRUE;
  }
  POINT from = dc->state.position;
  dc->state.position = {x, y};
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return FALSE;
  if (use_pen(cr, *dc)) {
    double x0 = std::round(map_x(*dc, from.x)) + 0.5, y0 = std::round(map_y(*dc, from.y)) + 0.5;
    double x1 = std::round(map_x(*dc, x)) + 0.5, y1 = std::round(map_y(*dc, y)) + 0.5;
    // Half a pixel back along the line at both ends, so that the stroke
    // covers the start pixel and stops short of the end pixel in every
    // direction (pixel centres are what the rasteriser samples).
    double m = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // A line from pixel 0 to 10 runs from centre 0.5 to 10.5; the shift of 0.5 makes it 0 to 10,
    // covering pixels 0 to 9. A line of no length skips the division by zero and, with butt caps,
    // paints nothing.
    if (m > 0) {
      double ux = (x1 - x0) / m * 0.5, uy = (y1 - y0) / m * 0.5;
      x0 -= ux;
      y0 -= uy;
      x1 -= ux;
      y1 -= uy;
    }
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return TRUE;
}

BOOL polyline(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  POINT keep = dc->state.position;
  BOOL ok = move_to(hdc, points[0].x, points[0].y);
  // Each segment is its own stroke, so a dash pattern starts afresh at every point. On a metafile
  // the moves and lines are recorded one by one.
  for (int i = 1; i < count && ok; ++i) ok = line_to(hdc, points[i].x, points[i].y);
  move_to(hdc, keep.x, keep.y);  // polylines leave the current position alone
  return ok;
}

BOOL polygon(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  // The record owns its points, as the caller's array may be gone by the replay.
  std::vector<POINT> copy(points, points + count);
  if (record_if_metafile(*dc, [copy](HDC t) { polygon(t, copy.data(), static_cast<int>(copy.size())); })) return TRUE;
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return FALSE;
  for (int i = 0; i < count; ++i) {
    cairo_line_to(cr, std::round(map_x(*dc, points[i].x)) + 0.5, std::round(map_y(*dc, points[i].y)) + 0.5);
  }
  cairo_close_path(cr);
  fill_and_stroke(cr, *dc);
  cairo_destroy(cr);
  return TRUE;
}

BOOL rectangle(HDC hdc, int left, int top, int right, int bottom) {
  {
    Lock lock(table().mutex);
    Dc* dc = find_dc(hdc);
    if (dc && record_if_metafile(*dc, [=](HDC t) { rectangle(t, left, top, right, bottom); })) return TRUE;
  }
  return shape(hdc, left, top, right, bottom, [](cairo_t* cr, const DevRect& p) {
    cairo_rectangle(cr, p.x0, p.y0, p.w(), p.h());
  });
}

BOOL round_rect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
  double rx = 0, ry = 0;
  {
    Lock lock(table().mutex);
    Dc* dc = find_dc(hdc);
    if (!dc) return FALSE;
    if (record_if_metafile(*dc, [=](HDC t) { round_rect(t, left, top, right, bottom, ew, eh); })) return TRUE;
    // ew and eh are full widths of the corner ellipse, so half of each is the radius, in pixels
    // because the path is built in device space.
    rx = std::abs(ew * scale_x(*dc)) / 2;
    ry = std::abs(eh * scale_y(*dc)) / 2;
  }
  return shape(hdc, left, top, right, bottom,
               [rx, ry](cairo_t* cr, const DevRect& p) { rounded_path(cr, p, rx, ry); });
}

BOOL ellipse(HDC hdc, int left, int top, int right, int bottom) {
  {
    Lock lock(table().mutex);
    Dc* dc = find_dc(hdc);
    if (dc && record_if_metafile(*dc, [=](HDC t) { ellipse(t, left, top, right, bottom); })) return TRUE;
  }
  return shape(hdc, left, top, right, bottom, [](cairo_t* cr, const DevRect& p) {
    cairo_save(cr);
    cairo_translate(cr, (p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2);
    // shape() passes only sizes above zero; a zero scale would put the context into an error
    // state. The restore keeps the outline evenly thick.
    cairo_scale(cr, p.w() / 2, p.h() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  });
}

int fill_rect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc || !find(brush, ObjectKind::Brush)) return 0;
  if (record_brush_call(*dc, brush, [r = *rect](HDC t, HBRUSH b) { fill_rect(t, &r, b); })) return 1;
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return 0;
  DevRect r = map_rect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // The right and bottom edges are left out: 0 to 10 paints pixels 0 to 9. An empty rectangle or
  // null brush paints nothing and still returns 1.
  if (r.w() > 0 && r.h() > 0 && use_brush(cr, *dc, brush)) {
    cairo_rectangle(cr, r.x0, r.y0, r.w(), r.h());
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return 1;
}

int frame_rect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  Object* o = find(brush, ObjectKind::Brush);
  if (!dc || !o) return 0;
  if (record_brush_call(*dc, brush, [r = *rect](HDC t, HBRUSH b) { frame_rect(t, &r, b); })) return 1;
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return 0;
  DevRect r = map_rect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (r.w() > 0 && r.h() > 0 && use_brush(cr, *dc, brush)) {
    // Four bars one device pixel thick, whatever the mapping, all inside the rectangle and filled
    // with the brush; the pen plays no part.
    cairo_rectangle(cr, r.x0, r.y0, r.w(), 1);
    cairo_rectangle(cr, r.x0, r.y1 - 1, r.w(), 1);
    cairo_rectangle(cr, r.x0, r.y0, 1, r.h());
    cairo_rectangle(cr, r.x1 - 1, r.y0, 1, r.h());
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return 1;
}

BOOL invert_rect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  // Recorded on a metafile as the pat_blt it becomes. Doing it twice brings the pixels back.
  return pat_blt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL pat_blt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  // Checked before recording, so this call never puts an unsupported rop into a metafile.
  if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return FALSE;
  if (record_if_metafile(*dc, [=](HDC t) { pat_blt(t, x, y, width, height, rop); })) return TRUE;
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return FALSE;
  DevRect r = map_rect(*dc, x, y, x + width, y + height);
  cairo_rectangle(cr, r.x0, r.y0, r.w(), r.h());
  bool fill = true;
  if (rop == PATCOPY) {
    fill = use_brush(cr, *dc, dc->state.brush);
  } else if (rop == BLACKNESS || rop == WHITENESS) {
    set_source(cr, rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
  } else {
    // The difference from white inverts each channel: 0x30 becomes 0xFF - 0x30 = 0xCF.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  }
  if (fill) cairo_fill(cr);
  cairo_destroy(cr);
  return TRUE;
}

COLORREF set_pixel(HDC hdc, int x, int y, COLORREF color) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  if (record_if_metafile(*dc, [=](HDC t) { set_pixel(t, x, y, color); })) return resolve_color(color);
  cairo_t* cr = begin_shapes(*dc);
  if (!cr) return CLR_INVALID;
  set_source(cr, color);
  cairo_rectangle(cr, std::round(map_x(*dc, x)), std::round(map_y(*dc, y)), 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  return resolve_color(color);
}

COLORREF get_pixel(HDC hdc, int x, int y) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  cairo_surface_t* s = target_surface(*dc);
  // Only image surfaces have pixels to read; a metafile DC has no surface and fails here too.
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return CLR_INVALID;
  // Finishes pending cairo drawing before the memory is read directly.
  cairo_surface_flush(s);
  uint32_t* p = pixel_at(s, static_cast<int>(std::lround(map_x(*dc, x))), static_cast<int>(std::lround(map_y(*dc, y))));
  if (!p) return CLR_INVALID;
  // Pixels are 0xAARRGGBB: 0x00FF8000 gives red 255, green 128, blue 0. The top byte is dropped.
  return rgb(static_cast<BYTE>(*p >> 16), static_cast<BYTE>(*p >> 8), static_cast<BYTE>(*p));
}

}  // namespace platform::gdi
