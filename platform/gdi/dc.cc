// Device-context state and the logical-to-device mapping.
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gdi/call_trace.h"
#include "platform/gdi/internal.h"

namespace platform::gdi {
namespace detail {

// Looks the surface up afresh on each call, so selecting another bitmap into a memory DC counts
// from the next draw. Null means there is nothing to draw on: a window no longer in the table, a
// printer DC outside a page, or a metafile DC.
cairo_surface_t* target_surface(Dc& dc) {
  switch (dc.kind) {
    case DcKind::Window: {
      auto it = table().windows.find(dc.hwnd);
      return it == table().windows.end() ? nullptr : it->second->surface;
    }
    case DcKind::Memory: {
      Object* bm = find(dc.state.bitmap, ObjectKind::Bitmap);
      return bm ? bm->bitmap->surface : nullptr;
    }
    case DcKind::Printer:
      return dc.job && dc.job->in_page ? dc.job->pages.back().recording->surface : nullptr;
    default:
      return nullptr;
  }
}

SIZE device_size(Dc& dc) {
  if (dc.kind == DcKind::Printer) return {dc.job->width_px, dc.job->height_px};
  if (dc.kind == DcKind::Metafile) return {0, 0};
  cairo_surface_t* s = target_surface(dc);
  if (!s) return {0, 0};
  return {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
}

// The caller destroys the context. The clip is already in device pixels and the new context has no
// transform, so it goes in unmapped; an empty clip hides all drawing.
cairo_t* begin_draw(Dc& dc) {
  cairo_surface_t* s = target_surface(dc);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  if (dc.state.clip) {
    const RECT& c = *dc.state.clip;
    cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(cr);
  }
  return cr;
}

// Device pixels per logical unit, negative on a flipped axis. MM_LOMETRIC at 96 dpi gives 96/254 =
// 0.378 for x and -0.378 for y. The window extent is the divisor, which is why set_extent refuses
// zero.
double scale_x(const Dc& dc) {
  return static_cast<double>(dc.state.viewport_ext.cx) / static_cast<double>(dc.state.window_ext.cx);
}
double scale_y(const Dc& dc) {
  return static_cast<double>(dc.state.viewport_ext.cy) / static_cast<double>(dc.state.window_ext.cy);
}
// The window origin is taken off in logical units before scaling and the viewport origin added in
// pixels after it. In MM_TWIPS at 96 dpi with both origins 0, x = 720 maps to 720 * 96 / 1440 =
// 48.
double map_x(const Dc& dc, double x) { return (x - dc.state.window_org.x) * scale_x(dc) + dc.state.viewport_org.x; }
double map_y(const Dc& dc, double y) { return (y - dc.state.window_org.y) * scale_y(dc) + dc.state.viewport_org.y; }
double unmap_x(const Dc& dc, double x) { return (x - dc.state.viewport_org.x) / scale_x(dc) + dc.state.window_org.x; }
double unmap_y(const Dc& dc, double y) { return (y - dc.state.viewport_org.y) / scale_y(dc) + dc.state.window_org.y; }

// True tells a drawing call that its work is done. The state setters ignore the result and change
// this DC as well, so that getters, save_dc and restore_dc also work while recording.
bool record_if_metafile(Dc& dc, Record record) {
  if (dc.kind != DcKind::Metafile) return false;
  dc.records->push_back(std::move(record));
  return true;
}

}  // namespace detail

using namespace detail;

namespace {

// Extents of the fixed mapping modes: logical units per inch.
int units_per_inch(int mode) {
  // An inch is 25.4 mm, hence 254 tenths and 2540 hundredths. Zero marks a mode without a fixed
  // scale, which set_map_mode tests for.
  switch (mode) {
    case MM_LOMETRIC:
      return 254;
    case MM_HIMETRIC:
      return 2540;
    case MM_LOENGLISH:
      return 100;
    case MM_HIENGLISH:
      return 1000;
    case MM_TWIPS:
      return 1440;
    default:
      return 0;
  }
}

// Isotropic mode: both axes get the smaller of the two scales.
void fit_isotropic(DcState& s) {
  // Only the viewport shrinks; the window extent stays as the caller gave it. Window 100 x 100
  // with viewport 200 x -50 has scales 2 and 0.5, so the viewport becomes 50 x -50. copysign keeps
  // a flipped axis flipped.
  double sx = std::abs(static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx);
  double sy = std::abs(static_cast<double>(s.viewport_ext.cy) / s.window_ext.cy);
  if (sx > sy) {
    s.viewport_ext.cx = static_cast<LONG>(std::lround(std::copysign(sy * std::abs(s.window_ext.cx), s.viewport_ext.cx)));
  } else if (sy > sx) {
    s.viewport_ext.cy = static_cast<LONG>(std::lround(std::copysign(sx * std::abs(s.window_ext.cy), s.viewport_ext.cy)));
  }
}

template <typename T, typename F>
T with_dc(HDC hdc, T fail, F f) {
  // The mutex stays locked while f runs, so the DC can't be deleted by another thread in between.
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  return dc ? f(*dc) : fail;
}

}  // namespace

HDC create_compatible_dc(HDC reference) {
  Lock lock(table().mutex);
  Dc* ref = reference ? find_dc(reference) : nullptr;
  if (reference && !ref) return 0;
  Object o{ObjectKind::Dc};
  o.dc = std::make_unique<Dc>();
  o.dc->kind = DcKind::Memory;
  o.dc->dpi = ref ? ref->dpi : 96;
  o.dc->state.pen = get_stock_object(BLACK_PEN);
  o.dc->state.brush = get_stock_object(WHITE_BRUSH);
  o.dc->state.font = get_stock_object(SYSTEM_FONT);
  o.dc->state.bitmap = kDefaultBitmap;
  return add(std::move(o));
}

BOOL delete_dc(HDC hdc) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc || dc->kind == DcKind::Window) return FALSE;
  table().objects.erase(hdc);
  return TRUE;
}

int save_dc(HDC hdc) {
  return with_dc(hdc, 0, [&](Dc& dc) {
    record_if_metafile(dc, [](HDC t) { save_dc(t); });
    dc.saved.push_back(dc.state);
    return static_cast<int>(dc.saved.size());
  });
}

BOOL restore_dc(HDC hdc, int level) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    int depth = static_cast<int>(dc.saved.size());
    // Levels are 1-based depths as save_dc returned them. At depth 3, level -1 becomes 3 (the
    // latest save) and -3 becomes 1. Level 0 and anything past either end is refused before it is
    // recorded.
    int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) return FALSE;
    record_if_metafile(dc, [level](HDC t) { restore_dc(t, level); });
    // Copied out before the resize drops that entry along with the later ones; restoring level 2
    // of 3 leaves depth 1.
    dc.state = dc.saved[static_cast<size_t>(target - 1)];
    dc.saved.resize(static_cast<size_t>(target - 1));
    return TRUE;
  });
}

COLORREF set_text_color(HDC hdc, COLORREF color) {
  return with_dc(hdc, CLR_INVALID, [&](Dc& dc) {
    record_if_metafile(dc, [color](HDC t) { set_text_color(t, color); });
    return std::exchange(dc.state.text_color, color);
  });
}
COLORREF get_text_color(HDC hdc) { return with_dc(hdc, CLR_INVALID, [](Dc& dc) { return dc.state.text_color; }); }

COLORREF set_bk_color(HDC hdc, COLORREF color) {
  return with_dc(hdc, CLR_INVALID, [&](Dc& dc) {
    record_if_metafile(dc, [color](HDC t) { set_bk_color(t, color); });
    return std::exchange(dc.state.bk_color, color);
  });
}
COLORREF get_bk_color(HDC hdc) { return with_dc(hdc, CLR_INVALID, [](Dc& dc) { return dc.state.bk_color; }); }

int set_bk_mode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return with_dc(hdc, 0, [&](Dc& dc) {
    record_if_metafile(dc, [mode](HDC t) { set_bk_mode(t, mode); });
    return std::exchange(dc.state.bk_mode, mode);
  });
}
int get_bk_mode(HDC hdc) { return with_dc(hdc, 0, [](Dc& dc) { return dc.state.bk_mode; }); }

UINT set_text_align(HDC hdc, UINT align) {
  return with_dc(hdc, static_cast<UINT>(-1), [&](Dc& dc) {
    record_if_metafile(dc, [align](HDC t) { set_text_align(t, align); });
    return std::exchange(dc.state.text_align, align);
  });
}
UINT get_text_align(HDC hdc) { return with_dc(hdc, 0u, [](Dc& dc) { return dc.state.text_align; }); }

int set_map_mode(HDC hdc, int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  trace_call("map_mode %d", mode);
  return with_dc(hdc, 0, [&](Dc& dc) {
    record_if_metafile(dc, [mode](HDC t) { set_map_mode(t, mode); });
    DcState& s = dc.state;
    int previous = std::exchange(s.map_mode, mode);
    // Fixed modes: one inch is upi units in the window and dpi pixels in the viewport, and the
    // negative y extent makes y grow upwards.
    if (int upi = units_per_inch(mode)) {
      s.window_ext = {upi, upi};
      s.viewport_ext = {dc.dpi, -dc.dpi};
    } else if (mode == MM_TEXT) {
      s.window_ext = {1, 1};
      s.viewport_ext = {1, 1};
    } else if (mode == MM_ISOTROPIC && previous != MM_ISOTROPIC) {
      // Starts at 0.1 mm per unit only when the mode is entered; setting it again keeps the
      // caller's extents. MM_ANISOTROPIC has no branch, so it goes on with the extents of the mode
      // before.
      s.window_ext = {254, 254};
      s.viewport_ext = {dc.dpi, -dc.dpi};
    }
    return previous;
  });
}
int get_map_mode(HDC hdc) { return with_dc(hdc, 0, [](Dc& dc) { return dc.state.map_mode; }); }

BOOL set_window_org(HDC hdc, int x, int y, POINT* previous) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    record_if_metafile(dc, [x, y](HDC t) { set_window_org(t, x, y); });
    if (previous) *previous = dc.state.window_org;
    dc.state.window_org = {x, y};
    return TRUE;
  });
}

BOOL set_viewport_org(HDC hdc, int x, int y, POINT* previous) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    record_if_metafile(dc, [x, y](HDC t) { set_viewport_org(t, x, y); });
    if (previous) *previous = dc.state.viewport_org;
    dc.state.viewport_org = {x, y};
    return TRUE;
  });
}

// One of the two extents; only the scalable modes take them from the caller.
static BOOL set_extent(HDC hdc, SIZE DcState::*which, int cx, int cy, SIZE* previous,
                       BOOL (*same_call)(HDC, int, int, SIZE*)) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    record_if_metafile(dc, [=](HDC t) { same_call(t, cx, cy, nullptr); });
    if (previous) *previous = dc.state.*which;
    if (dc.state.map_mode != MM_ISOTROPIC && dc.state.map_mode != MM_ANISOTROPIC) return TRUE;
    if (cx == 0 || cy == 0) return FALSE;
    dc.state.*which = {cx, cy};
    // Fitting shrinks the viewport for good, so the window extent should be set first. From window
    // 254 x 254, viewport 200 x 100 is cut to 100 x 100, and window 200 x 100 then makes it 100 x
    // 50; in the other order it stays 200 x 100.
    if (dc.state.map_mode == MM_ISOTROPIC) fit_isotropic(dc.state);
    return TRUE;
  });
}

BOOL set_window_ext(HDC hdc, int cx, int cy, SIZE* previous) {
  return set_extent(hdc, &DcState::window_ext, cx, cy, previous, &set_window_ext);
}

BOOL set_viewport_ext(HDC hdc, int cx, int cy, SIZE* previous) {
  return set_extent(hdc, &DcState::viewport_ext, cx, cy, previous, &set_viewport_ext);
}

// Converts in place and rounds to whole units, so a round trip with lp_to_dp can lose detail: in
// MM_LOMETRIC at 96 dpi, logical 1 maps to 0.378, becomes pixel 0 and comes back as 0.
BOOL dp_to_lp(HDC hdc, POINT* points, int count) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    for (int i = 0; i < count; ++i) {
      points[i] = {static_cast<LONG>(std::lround(unmap_x(dc, points[i].x))),
                   static_cast<LONG>(std::lround(unmap_y(dc, points[i].y)))};
    }
    return TRUE;
  });
}

BOOL lp_to_dp(HDC hdc, POINT* points, int count) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    for (int i = 0; i < count; ++i) {
      points[i] = {static_cast<LONG>(std::lround(map_x(dc, points[i].x))),
                   static_cast<LONG>(std::lround(map_y(dc, points[i].y)))};
    }
    return TRUE;
  });
}

BOOL intersect_clip_rect(HDC hdc, int left, int top, int right, int bottom) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    record_if_metafile(dc, [=](HDC t) { intersect_clip_rect(t, left, top, right, bottom); });
    // The clip is kept in device pixels, so later mapping changes don't move it. min and max sort
    // the edges, since a flipped axis swaps them.
    double x0 = map_x(dc, left), x1 = map_x(dc, right), y0 = map_y(dc, top), y1 = map_y(dc, bottom);
    RECT r{static_cast<LONG>(std::lround(std::min(x0, x1))), static_cast<LONG>(std::lround(std::min(y0, y1))),
           static_cast<LONG>(std::lround(std::max(x0, x1))), static_cast<LONG>(std::lround(std::max(y0, y1)))};
    if (dc.state.clip) {
      const RECT& c = *dc.state.clip;
      r = {std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right), std::min(r.bottom, c.bottom)};
      // Rectangles that don't meet collapse to an empty one: 0..10 with 20..30 gives left 20,
      // right 10, then right 20. Left negative, the width would make cairo clip to the gap between
      // them.
      if (r.right < r.left) r.right = r.left;
      if (r.bottom < r.top) r.bottom = r.top;
    }
    dc.state.clip = r;
    return TRUE;
  });
}

BOOL select_clip_none(HDC hdc) {
  return with_dc(hdc, FALSE, [&](Dc& dc) {
    record_if_metafile(dc, [](HDC t) { select_clip_none(t); });
    dc.state.clip.reset();
    return TRUE;
  });
}

int get_device_caps(HDC hdc, int index) {
  return with_dc(hdc, 0, [&](Dc& dc) -> int {
    SIZE px = device_size(dc);
    bool printer = dc.kind == DcKind::Printer;
    switch (index) {
      case TECHNOLOGY:
        return printer ? DT_RASPRINTER : dc.kind == DcKind::Metafile ? DT_METAFILE : DT_RASDISPLAY;
      case HORZRES:
      case PHYSICALWIDTH:
        return static_cast<int>(px.cx);
      case VERTRES:
      case PHYSICALHEIGHT:
        return static_cast<int>(px.cy);
      case HORZSIZE:
        // Millimetres from pixels: 960 at 96 dpi give 254. Metafiles have size 0 and report 0.
        return static_cast<int>(std::lround(px.cx * 25.4 / dc.dpi));
      case VERTSIZE:
        return static_cast<int>(std::lround(px.cy * 25.4 / dc.dpi));
      case LOGPIXELSX:
      case LOGPIXELSY:
        return dc.dpi;
      case BITSPIXEL:
        return printer ? 24 : 32;
      case PLANES:
        return 1;
      case NUMCOLORS:
        return -1;
      default:
        return 0;
    }
  });
}

}  // namespace platform::gdi
