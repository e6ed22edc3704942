// The handle table, stock objects, selection and deletion.
#include "platform/gdi/objects.h"

#include <utility>
#include <cstring>

#include "platform/gdi/call_trace.h"
#include "platform/gdi/internal.h"
#include "platform/proc/last_error.h"

namespace platform::gdi {
namespace detail {
namespace {

// One process-wide table maps handles to objects. Stock objects are put in when the table is first
// used, at fixed handles; the create functions build an Object and let add() number it. DCs refer
// to their objects by handle alone, so deletion has to search the DCs for users. The public
// functions take the table's mutex, while the helpers in detail that look up or add entries rely
// on the caller holding it.
Object stock_brush(COLORREF c, bool null = false) {
  Object o{ObjectKind::Brush};
  o.stock = true;
  // Hatch -1 means a plain fill; make_brush takes 0 and above as a hatch style.
  o.brush = {null, -1, c};
  return o;
}

Object stock_pen(COLORREF c, int style = PS_SOLID) {
  Object o{ObjectKind::Pen};
  o.stock = true;
  o.pen = {style, 0, c};
  return o;
}

Object stock_font(int height, BYTE pitch_family, const char* face) {
  Object o{ObjectKind::Font};
  o.stock = true;
  o.font.lfHeight = height;
  o.font.lfWeight = FW_NORMAL;
  o.font.lfCharSet = SHIFTJIS_CHARSET;
  o.font.lfPitchAndFamily = pitch_family;
  std::strncpy(o.font.lfFaceName, face, sizeof o.font.lfFaceName - 1);
  return o;
}

void add_stock(Table& t) {
  // The handle is the base plus the stock index, which lets get_stock_object compute it without a
  // search.
  auto put = [&](int i, Object o) { t.objects.emplace(kStockBase + static_cast<uint32_t>(i), std::move(o)); };
  put(WHITE_BRUSH, stock_brush(0xFFFFFF));
  put(LTGRAY_BRUSH, stock_brush(0xC0C0C0));
  put(GRAY_BRUSH, stock_brush(0x808080));
  put(DKGRAY_BRUSH, stock_brush(0x404040));
  put(BLACK_BRUSH, stock_brush(0x000000));
  put(NULL_BRUSH, stock_brush(0, true));
  put(WHITE_PEN, stock_pen(0xFFFFFF));
  put(BLACK_PEN, stock_pen(0x000000));
  put(NULL_PEN, stock_pen(0, PS_NULL));
  // The system's fonts are Gothic faces of 16 pixels; the GUI font is the
  // proportional Gothic of 9 points.
  put(OEM_FIXED_FONT, stock_font(16, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  put(ANSI_FIXED_FONT, stock_font(16, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  put(ANSI_VAR_FONT, stock_font(16, VARIABLE_PITCH | FF_SWISS, "ＭＳ Ｐゴシック"));
  put(SYSTEM_FONT, stock_font(16, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  put(DEVICE_DEFAULT_FONT, stock_font(16, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  put(SYSTEM_FIXED_FONT, stock_font(16, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  // A negative height is the character height without internal leading: 9 points at 96 dpi are 9 *
  // 96 / 72 = 12 pixels.
  put(DEFAULT_GUI_FONT, stock_font(-12, VARIABLE_PITCH | FF_SWISS, "ＭＳ Ｐゴシック"));
  Object bm{ObjectKind::Bitmap};
  // Being stock exempts this bitmap from the one-DC-at-a-time rule in select_object and from
  // deletion.
  bm.stock = true;
  bm.bitmap = std::make_shared<Surface>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  t.objects.emplace(kDefaultBitmap, std::move(bm));
}

// Whether any DC has the object selected.
bool is_selected(Table& t, uint32_t handle) {
  for (auto& [h, o] : t.objects) {
    if (o.kind != ObjectKind::Dc || !o.dc) continue;
    const DcState& s = o.dc->state;
    if (s.pen == handle || s.brush == handle || s.font == handle || s.bitmap == handle) return true;
    // Saved states count too: restoring one would bring the handle back into use, and it must
    // still name an object.
    for (const DcState& saved : o.dc->saved) {
      if (saved.pen == handle || saved.brush == handle || saved.font == handle || saved.bitmap == handle) return true;
    }
  }
  return false;
}

// The default palette's twenty colours.
constexpr COLORREF kDefaultPalette[20] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
    0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

}  // namespace

// The table is built once, on first use, and never destroyed, so it stays usable while other
// statics are torn down. add_stock gets the new table as an argument because calling table() from
// inside this initializer would re-enter it.
Table& table() {
  static Table* t = [] {
    auto* n = new Table;
    add_stock(*n);
    return n;
  }();
  return *t;
}

// The caller must hold the mutex for as long as it uses the pointer, which points into the table
// and dies with the entry. A failed lookup sets the last error.
Object* find(uint32_t handle) {
  auto& t = table();
  auto it = t.objects.find(handle);
  if (it != t.objects.end()) return &it->second;
  platform::set_last_error(platform::ERROR_INVALID_HANDLE);
  return nullptr;
}

// A handle of another kind is reported just like an unknown one.
Object* find(uint32_t handle, ObjectKind kind) {
  Object* o = find(handle);
  if (o && o->kind == kind) return o;
  platform::set_last_error(platform::ERROR_INVALID_HANDLE);
  return nullptr;
}

Dc* find_dc(HDC hdc) {
  Object* o = find(hdc, ObjectKind::Dc);
  return o ? o->dc.get() : nullptr;
}

// Handles come from a counter that only goes up. play_metafile depends on this order to tell the
// objects of a replay from older ones.
uint32_t add(Object obj) {
  auto& t = table();
  uint32_t h = t.next++;
  t.objects.emplace(h, std::move(obj));
  return h;
}

// A null brush maps to the stock one, so nothing is created for it and the cleanup after a replay
// leaves it alone.
HBRUSH make_brush(const BrushDesc& desc) {
  if (desc.null) return get_stock_object(NULL_BRUSH);
  return desc.hatch >= 0 ? create_hatch_brush(desc.hatch, desc.color) : create_solid_brush(desc.color);
}

COLORREF resolve_color(COLORREF c) {
  // A top byte of 1 makes the low 16 bits a palette index: 0x01000013 is entry 19, white, and an
  // index of 20 or more falls back to entry 0, black. With any other top byte the low 24 bits are
  // the colour.
  switch (c >> 24) {
    case 0x01:
      return kDefaultPalette[(c & 0xFFFF) < 20 ? (c & 0xFFFF) : 0];
    default:
      return c & 0xFFFFFF;
  }
}

void set_source(cairo_t* cr, COLORREF c) {
  c = resolve_color(c);
  cairo_set_source_rgb(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0);
}

}  // namespace detail

using namespace detail;

HPEN create_pen(int style, int width, COLORREF color) {
  Lock lock(table().mutex);
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
  Object o{ObjectKind::Pen};
  // A negative width is stored as 0, the one-pixel pen.
  o.pen = {style, width < 0 ? 0 : width, color};
  return add(std::move(o));
}

HBRUSH create_solid_brush(COLORREF color) {
  Lock lock(table().mutex);
  Object o{ObjectKind::Brush};
  o.brush = {false, -1, color};
  return add(std::move(o));
}

HBRUSH create_hatch_brush(int hatch, COLORREF color) {
  Lock lock(table().mutex);
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  Object o{ObjectKind::Brush};
  o.brush = {false, hatch, color};
  return add(std::move(o));
}

HFONT create_font_indirect(const LogFont& font) {
  Lock lock(table().mutex);
  trace_call("font %d %d %d %d %d %d %d %.32s", font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation,
             font.lfWeight, font.lfCharSet, font.lfPitchAndFamily, font.lfFaceName);
  Object o{ObjectKind::Font};
  o.font = font;
  // The caller's structure may fill the whole array, so the end of the name is forced here.
  o.font.lfFaceName[sizeof o.font.lfFaceName - 1] = '\0';
  return add(std::move(o));
}

HFONT create_font(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD char_set, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face) {
  // Zeroing the structure leaves the name empty for a null face and terminated for a long one,
  // since the copy stops one byte short.
  LogFont f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic);
  f.lfUnderline = static_cast<BYTE>(underline);
  f.lfStrikeOut = static_cast<BYTE>(strike_out);
  f.lfCharSet = static_cast<BYTE>(char_set);
  f.lfOutPrecision = static_cast<BYTE>(out_precision);
  f.lfClipPrecision = static_cast<BYTE>(clip_precision);
  f.lfQuality = static_cast<BYTE>(quality);
  f.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  if (face) std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
  return create_font_indirect(f);
}

HBITMAP create_bitmap(int width, int height) {
  Lock lock(table().mutex);
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return 0;
  }
  Object o{ObjectKind::Bitmap};
  o.bitmap = std::make_shared<Surface>(s);
  return add(std::move(o));
}

HGDIOBJ get_stock_object(int index) {
  Lock lock(table().mutex);
  uint32_t h = kStockBase + static_cast<uint32_t>(index);
  // A negative index is refused before the lookup, as it would wrap to a handle below the stock
  // range. An index without a stock object gives 0.
  return index >= 0 && find(h) ? h : 0;
}

// Selecting only swaps a handle in the DC's state and returns the old one. On a metafile DC the
// choice is also recorded, so that a replay repeats it.
HGDIOBJ select_object(HDC hdc, HGDIOBJ object) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  Object* o = find(object);
  if (!dc || !o) return 0;
  DcState& s = dc->state;
  HGDIOBJ previous = 0;
  switch (o->kind) {
    case ObjectKind::Pen:
      previous = std::exchange(s.pen, object);
      break;
    case ObjectKind::Brush:
      previous = std::exchange(s.brush, object);
      break;
    case ObjectKind::Font:
      previous = std::exchange(s.font, object);
      break;
    case ObjectKind::Bitmap:
      if (dc->kind != DcKind::Memory) return 0;
      // Selecting the bitmap this DC already holds is allowed. Otherwise a use in any DC, saved
      // states included, blocks it, unless the bitmap is stock.
      if (s.bitmap != object && !o->stock && is_selected(table(), object)) return 0;
      previous = std::exchange(s.bitmap, object);
      break;
    default:
      return 0;
  }
  if (dc->kind == DcKind::Metafile && o->kind != ObjectKind::Bitmap) {
    // The replay makes its own copy of the object: the caller may delete
    // this one once the metafile is closed.
    struct Copy {
      // Only the plain descriptions are copied: an Object owns its DC through a unique_ptr and so
      // cannot be copied into a record.
      ObjectKind kind;
      PenDesc pen;
      BrushDesc brush;
      LogFont font;
    } copy{o->kind, o->pen, o->brush, o->font};
    // This runs once per play, so each play creates a fresh object, which play_metafile deletes at
    // the end.
    dc->records->push_back([copy](HDC target) {
      HGDIOBJ made = 0;
      switch (copy.kind) {
        case ObjectKind::Pen:
          made = create_pen(copy.pen.style, copy.pen.width, copy.pen.color);
          break;
        case ObjectKind::Brush:
          made = make_brush(copy.brush);
          break;
        default:
          made = create_font_indirect(copy.font);
      }
      select_object(target, made);
    });
  }
  return previous;
}

HGDIOBJ get_current_object(HDC hdc, ObjectKind kind) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return 0;
  switch (kind) {
    case ObjectKind::Pen:
      return dc->state.pen;
    case ObjectKind::Brush:
      return dc->state.brush;
    case ObjectKind::Font:
      return dc->state.font;
    case ObjectKind::Bitmap:
      return dc->state.bitmap;
    default:
      return 0;
  }
}

BOOL delete_object(HGDIOBJ object) {
  Lock lock(table().mutex);
  Object* o = find(object);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  // DCs and metafiles share the table but have delete calls of their own.
  if (o->kind == ObjectKind::Dc || o->kind == ObjectKind::Metafile) return FALSE;
  // The object stays when a DC still uses it; callers must select something else first.
  if (is_selected(table(), object)) return FALSE;
  table().objects.erase(object);
  return TRUE;
}

std::optional<ObjectKind> object_kind(HGDIOBJ object) {
  Lock lock(table().mutex);
  Object* o = find(object);
  if (!o) return std::nullopt;
  return o->kind;
}

bool get_log_font(HFONT font, LogFont* out) {
  Lock lock(table().mutex);
  Object* o = find(font, ObjectKind::Font);
  if (!o || !out) return false;
  *out = o->font;
  return true;
}

SIZE bitmap_size(HBITMAP bitmap) {
  Lock lock(table().mutex);
  Object* o = find(bitmap, ObjectKind::Bitmap);
  if (!o) return {0, 0};
  return {cairo_image_surface_get_width(o->bitmap->surface), cairo_image_surface_get_height(o->bitmap->surface)};
}

size_t live_count(ObjectKind kind) {
  Lock lock(table().mutex);
  size_t n = 0;
  for (const auto& [h, o] : table().objects) n += (o.kind == kind && !o.stock) ? 1 : 0;
  return n;
}

void reset_gdi() {
  Lock lock(table().mutex);
  auto& t = table();
  // DCs go together with the objects they use, so no selection check is needed. The handle counter
  // is not reset, which keeps stale handles from soon naming new objects.
  std::erase_if(t.objects, [](const auto& entry) { return !entry.second.stock; });
  t.windows.clear();
}

}  // namespace platform::gdi
