// Text drawing and measuring on the DC's font.
#include "platform/gdi/text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/call_trace.h"
#include "platform/gdi/font_instance.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/text_internal.h"

namespace platform::gdi {
namespace detail {

// Text is laid out in device pixels, with the selected logical font scaled by the DC's mapping for
// each call. Drawing first measures the string, places it by the alignment flags and then paints
// it with the same routine; the measuring calls convert pixel results back to logical units. On a
// metafile DC the drawing call is stored with copies of its arguments and laid out only on replay.
std::unique_ptr<FontInstance> device_font(const Dc& dc) {
  Object* o = find(dc.state.font, ObjectKind::Font);
  LogFont f = o ? o->font : LogFont{};
  // Only the size of the scale is used, as y-up mappings have a negative one; the sign of the
  // height carries meaning and must survive. A height of -12 at scale 2 becomes -24.
  f.lfHeight = static_cast<LONG>(std::lround(f.lfHeight * std::abs(scale_y(dc))));
  f.lfWidth = static_cast<LONG>(std::lround(f.lfWidth * std::abs(scale_x(dc))));
  return std::make_unique<FontInstance>(f);
}

// With a null cairo context this only measures. The width returned is in device pixels, while the
// dx entries are logical units, one per byte of text.
double draw_chars(Dc& dc, cairo_t* cr, const FontInstance& font, double x, double baseline, std::string_view text,
                  const int* dx) {
  std::vector<Glyphs> chars = font.layout(text);
  std::vector<double> advances;
  double width = 0;
  size_t byte = 0;
  for (const auto& g : chars) {
    double a = g.advance;
    if (dx) {
      // A two-byte character uses the sum of its two entries: dx of 10, 10, 8 over one such
      // character and a single byte gives advances of 20 and 8 before scaling.
      a = dx[byte] + (g.byte_length == 2 ? dx[byte + 1] : 0);
      a *= std::abs(scale_x(dc));
    }
    advances.push_back(a);
    width += a;
    byte += g.byte_length;
  }
  if (!cr) return width;
  if (dc.state.bk_mode == OPAQUE) {
    set_source(cr, dc.state.bk_color);
    // The background is painted once, before the glyphs, so that no character's box covers its
    // neighbour.
    cairo_rectangle(cr, std::round(x), std::round(baseline - font.ascent()), std::round(width), font.height());
    cairo_fill(cr);
  }
  set_source(cr, dc.state.text_color);
  double pen = x;
  for (size_t i = 0; i < chars.size(); ++i) {
    // A character may bring its own font; otherwise the instance's font is used.
    cairo_scaled_font_t* scaled = chars[i].font ? chars[i].font : font.scaled();
    // A font too large to make has no glyphs to show.
    if (!scaled) {
      // Still advances, so that the characters after it keep their places.
      pen += advances[i];
      continue;
    }
    cairo_set_scaled_font(cr, scaled);
    std::vector<cairo_glyph_t> gl = chars[i].glyphs;
    for (auto& g : gl) {
      // Glyph positions are relative to their character, so the pen and baseline are added to a
      // copy.
      g.x += pen;
      g.y += baseline;
    }
    if (!gl.empty()) cairo_show_glyphs(cr, gl.data(), static_cast<int>(gl.size()));
    pen += advances[i];
  }
  const LogFont& f = font.font();
  // A sixteenth of the em, but never under a pixel: an em of 48 gives 3.
  double thick = std::max(1.0, std::round(font.em() / 16));
  if (f.lfUnderline) {
    cairo_rectangle(cr, x, std::round(baseline + std::max(1.0, font.descent() / 2)), width, thick);
    cairo_fill(cr);
  }
  if (f.lfStrikeOut) {
    cairo_rectangle(cr, x, std::round(baseline - font.ascent() / 3), width, thick);
    cairo_fill(cr);
  }
  return width;
}

}  // namespace detail

using namespace detail;

BOOL ext_text_out(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx) {
  // Null text is accepted with a count of 0, which still allows a call that only fills the
  // rectangle.
  if (count < 0 || (count > 0 && !text)) return FALSE;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  std::string s(text ? text : "", static_cast<size_t>(count));
  trace_call("text %d %d %s", x, y, s.c_str());
  if (dc->kind == DcKind::Metafile) {
    std::optional<RECT> r = rect ? std::optional<RECT>(*rect) : std::nullopt;
    // The caller's arrays may be gone by the time of the replay, so the record owns copies of
    // them.
    std::vector<int> d = dx ? std::vector<int>(dx, dx + count) : std::vector<int>();
    dc->records->push_back([=](HDC t) {
      ext_text_out(t, x, y, options, r ? &*r : nullptr, s.data(), static_cast<int>(s.size()), d.empty() ? nullptr : d.data());
    });
    if (dc->state.text_align & TA_UPDATECP) {
      SIZE sz{};
      get_text_extent_point(hdc, s.data(), count, &sz);
      dc->state.position.x += sz.cx;
    }
    return TRUE;
  }
  auto font = device_font(*dc);
  UINT align = dc->state.text_align;
  // With TA_UPDATECP the DC's current position replaces the x and y passed in.
  double rx = map_x(*dc, (align & TA_UPDATECP) ? dc->state.position.x : x);
  double ry = map_y(*dc, (align & TA_UPDATECP) ? dc->state.position.y : y);
  // A measuring pass: centring and right alignment need the width before anything is drawn.
  double width = draw_chars(*dc, nullptr, *font, 0, 0, s, dx);
  // TA_CENTER includes the TA_RIGHT bit, so the full centre value is tested first; TA_BASELINE and
  // TA_BOTTOM below overlap likewise. For a width of 100 at 300, centred text starts at 250 and
  // right-aligned text at 200.
  double start = (align & TA_CENTER) == TA_CENTER ? rx - width / 2 : (align & TA_RIGHT) ? rx - width : rx;
  double baseline = (align & TA_BASELINE) == TA_BASELINE ? ry : (align & TA_BOTTOM) ? ry - font->descent() : ry + font->ascent();
  if (align & TA_UPDATECP) {
    // Left-aligned text moves the position on by its width, right-aligned text moves it back, and
    // centred text leaves it.
    double moved = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
    dc->state.position.x += static_cast<LONG>(std::lround(moved / scale_x(*dc)));
  }
  cairo_t* cr = begin_draw(*dc);
  if (!cr) return FALSE;
  // Done before the rotation below, so the rectangle stays upright when the text is turned.
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    double x0 = map_x(*dc, rect->left), x1 = map_x(*dc, rect->right);
    double y0 = map_y(*dc, rect->top), y1 = map_y(*dc, rect->bottom);
    // A mapping can flip an axis, so the smaller edge is taken as the origin and the sizes are
    // made positive.
    cairo_rectangle(cr, std::round(std::min(x0, x1)), std::round(std::min(y0, y1)), std::round(std::abs(x1 - x0)),
                    std::round(std::abs(y1 - y0)));
    if (options & ETO_OPAQUE) {
      set_source(cr, dc->state.bk_color);
      // The path is preserved for the clip that may follow; without a clip it must be cleared, or
      // it would join the next path.
      cairo_fill_preserve(cr);
    }
    if (options & ETO_CLIPPED) {
      cairo_clip(cr);
    } else {
      cairo_new_path(cr);
    }
  }
  // The escapement turns the text about its reference point,
  // counter-clockwise as seen on the page; the characters turn with it.
  if (LONG esc = font->font().lfEscapement % 3600) {
    cairo_translate(cr, rx, ry);
    // The angle is in tenths of a degree, so 900 is a quarter turn. It is negated because positive
    // angles in cairo turn clockwise when y runs down.
    cairo_rotate(cr, -esc * M_PI / 1800.0);
    cairo_translate(cr, -rx, -ry);
  }
  draw_chars(*dc, cr, *font, start, baseline, s, dx);
  cairo_destroy(cr);
  return TRUE;
}

BOOL text_out(HDC hdc, int x, int y, const char* text, int count) {
  return ext_text_out(hdc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL get_text_extent_point(HDC hdc, const char* text, int count, SIZE* size) {
  if (!size || count < 0 || (count > 0 && !text)) return FALSE;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  auto font = device_font(*dc);
  double w = font->width(std::string_view(text ? text : "", static_cast<size_t>(count)));
  // Dividing by the size of the scale keeps extents positive in flipped mappings.
  size->cx = static_cast<LONG>(std::lround(w / std::abs(scale_x(*dc))));
  size->cy = static_cast<LONG>(std::lround(font->height() / std::abs(scale_y(*dc))));
  return TRUE;
}

BOOL get_text_metrics(HDC hdc, TextMetric* tm) {
  if (!tm) return FALSE;
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  auto font = device_font(*dc);
  double sx = std::abs(scale_x(*dc)), sy = std::abs(scale_y(*dc));
  auto lx = [&](double v) { return static_cast<LONG>(std::lround(v / sx)); };
  auto ly = [&](double v) { return static_cast<LONG>(std::lround(v / sy)); };
  const LogFont& f = font->font();
  *tm = TextMetric{};
  tm->tmAscent = ly(font->ascent());
  tm->tmDescent = ly(font->descent());
  // Summed from the rounded parts so that the three fields always agree: 13.6 and 2.6 give 14 + 3
  // = 17, though 16.2 would round to 16.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - ly(font->em()));
  tm->tmAveCharWidth = lx(font->ave_width());
  tm->tmMaxCharWidth = lx(font->max_width());
  tm->tmWeight = f.lfWeight ? f.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = dc->dpi;
  tm->tmDigitizedAspectY = dc->dpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFC;
  tm->tmDefaultChar = 0x81;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f.lfItalic ? 1 : 0;
  tm->tmUnderlined = f.lfUnderline ? 1 : 0;
  tm->tmStruckOut = f.lfStrikeOut ? 1 : 0;
  std::string family = resolve_family(f);
  // A family name starting with IPAP counts as proportional and any other starting with IPA as
  // fixed, whatever pitch was asked for; the rest follow the requested pitch bits.
  bool proportional = family.find("IPAP") == 0 || (family.find("IPA") != 0 && (f.lfPitchAndFamily & 0x03) == VARIABLE_PITCH);
  // The platform sets this bit for a variable-pitch font.
  tm->tmPitchAndFamily = static_cast<BYTE>((f.lfPitchAndFamily & 0xF0) | TMPF_TRUETYPE | (proportional ? TMPF_FIXED_PITCH : 0));
  tm->tmCharSet = f.lfCharSet;
  return TRUE;
}

int get_text_face(HDC hdc, int size, char* face) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return 0;
  Object* o = find(dc->state.font, ObjectKind::Font);
  std::string name = o ? std::string(o->font.lfFaceName, strnlen(o->font.lfFaceName, sizeof o->font.lfFaceName)) : "";
  // Without a usable buffer the answer is the size needed, terminator included: 6 for a five-byte
  // name. With one, it is the bytes copied without the terminator, so a size of 4 gives 3.
  if (!face || size <= 0) return static_cast<int>(name.size()) + 1;
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(face, name.data(), n);
  face[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace platform::gdi
