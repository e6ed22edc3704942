// Blits, and PNG files of bitmaps and DCs.
#include "platform/gdi/blit.h"

#include <cmath>

#include "platform/gdi/call_trace.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal.h"

namespace platform::gdi {
namespace detail {
namespace {

// The region of a surface as a new image (device pixels), white outside.
SurfacePtr snapshot(cairo_surface_t* src, int x, int y, int w, int h) {
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, src, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Surface>(copy);
}

}  // namespace

// All coordinates are device pixels. A negative width or height mirrors: the rectangle is
// normalised for the fill while the pattern matrix keeps the sign.
bool blit_surface(Dc& dst, double dx, double dy, double dw, double dh, cairo_surface_t* src, double sx, double sy,
                  double sw, double sh, DWORD rop) {
  // Nothing to draw counts as done; this also keeps zero out of the divisions below.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
  cairo_t* cr = begin_draw(dst);
  if (!cr) return false;
  cairo_surface_t* source = src;
  SurfacePtr inverted;
  if (rop == NOTSRCCOPY) {
    inverted = snapshot(src, 0, 0, cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
    cairo_t* inv = cairo_create(inverted->surface);
    // The difference from white is 255 - v per channel, so 0x20 becomes 0xDF. It is made on a
    // copy, leaving the source as it was.
    cairo_set_source_rgb(inv, 1, 1, 1);
    cairo_set_operator(inv, CAIRO_OPERATOR_DIFFERENCE);
    cairo_paint(inv);
    cairo_destroy(inv);
    source = inverted->surface;
  }
  cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  // Pattern space = source pixels: src = s + (dest - d) * sw / dw.
  double ax = sw / dw, ay = sh / dh;
  cairo_matrix_t m;
  // For dx 10, dw 20, sx 4, sw 10 the scale is 0.5 and the offset -1, so x 10 reads source 4 and x
  // 30 reads 14.
  cairo_matrix_init(&m, ax, 0, 0, ay, sx - dx * ax, sy - dy * ay);
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  // On a channel where either side is 0 or 255, these operators give the bitwise result: multiply
  // as AND, screen as OR, difference as XOR.
  switch (rop) {
    case SRCAND:
      cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
      break;
    case SRCPAINT:
      cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
      break;
    case SRCINVERT:
      cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      break;
    default:
      break;
  }
  cairo_rectangle(cr, std::min(dx, dx + dw), std::min(dy, dy + dh), std::abs(dw), std::abs(dh));
  cairo_fill(cr);
  cairo_destroy(cr);
  return true;
}

}  // namespace detail

using namespace detail;

BOOL stretch_blt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                 int src_height, DWORD rop) {
  // stretch_dib_bits calls in with this mutex held, so it has to be one that its owner can lock
  // again.
  Lock lock(table().mutex);
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY) {
    return pat_blt(dst, x, y, width, height, rop);
  }
  if (rop != SRCCOPY && rop != NOTSRCCOPY && rop != SRCAND && rop != SRCPAINT && rop != SRCINVERT) return FALSE;
  Dc* d = find_dc(dst);
  Dc* s = find_dc(src);
  if (!d || !s) return FALSE;
  cairo_surface_t* ss = target_surface(*s);
  if (!ss || cairo_surface_get_type(ss) != CAIRO_SURFACE_TYPE_IMAGE) return FALSE;
  // Both edges are rounded and the size is their difference, so neighbours share an edge: at scale
  // 1.5, units 0-1 and 1-2 become pixels 0-2 and 2-3.
  double sx0 = std::round(map_x(*s, src_x)), sy0 = std::round(map_y(*s, src_y));
  double sx1 = std::round(map_x(*s, src_x + src_width)), sy1 = std::round(map_y(*s, src_y + src_height));
  if (d->kind == DcKind::Metafile) {
    // Keep the pixels as they are now; the replay maps the destination.
    int w = static_cast<int>(std::abs(sx1 - sx0)), h = static_cast<int>(std::abs(sy1 - sy0));
    SurfacePtr snap = snapshot(ss, static_cast<int>(std::min(sx0, sx1)), static_cast<int>(std::min(sy0, sy1)), w, h);
    bool flip_x = (sx1 < sx0), flip_y = (sy1 < sy0);
    // The closure holds a share in the snapshot, so later changes to the source or its deletion do
    // not matter. x and width stay logical until replay.
    d->records->push_back([=](HDC target) {
      Lock inner(table().mutex);
      Dc* t = find_dc(target);
      if (!t) return;
      double dx0 = std::round(map_x(*t, x)), dy0 = std::round(map_y(*t, y));
      double dx1 = std::round(map_x(*t, x + width)), dy1 = std::round(map_y(*t, y + height));
      // The snapshot starts at 0, so a mirrored axis 8 pixels wide is read from 8 with width -8.
      blit_surface(*t, dx0, dy0, dx1 - dx0, dy1 - dy0, snap->surface, flip_x ? w : 0, flip_y ? h : 0,
                   flip_x ? -w : w, flip_y ? -h : h, rop);
    });
    return TRUE;
  }
  double dx0 = std::round(map_x(*d, x)), dy0 = std::round(map_y(*d, y));
  double dx1 = std::round(map_x(*d, x + width)), dy1 = std::round(map_y(*d, y + height));
  // Blitting a surface onto itself needs a copy first.
  SurfacePtr keep;
  // The copy is of the whole surface, so the source coordinates stay valid; keep must outlive the
  // blit_surface call.
  if (ss == target_surface(*d)) {
    keep = snapshot(ss, 0, 0, cairo_image_surface_get_width(ss), cairo_image_surface_get_height(ss));
    ss = keep->surface;
  }
  return blit_surface(*d, dx0, dy0, dx1 - dx0, dy1 - dy0, ss, sx0, sy0, sx1 - sx0, sy1 - sy0, rop) ? TRUE : FALSE;
}

BOOL bit_blt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY) {
    return pat_blt(dst, x, y, width, height, rop);
  }
  // The sizes are equal in logical units only; differing mappings of the two DCs still scale.
  return stretch_blt(dst, x, y, width, height, src, src_x, src_y, width, height, rop);
}

namespace {

// The DIB's pixels as a new bitmap, top row first; 0 when the format is
// not one of those drawn.
HBITMAP bitmap_of_dib(const void* bits, const BitmapInfoHeader& info) {
  int w = info.biWidth, h = std::abs(info.biHeight);
  int depth = info.biBitCount;
  if (w <= 0 || h == 0 || info.biCompression != 0 || (depth != 8 && depth != 24 && depth != 32)) return 0;
  // The colour table follows the header in memory, so info must refer to the caller's own block; a
  // copied header would have no table behind it.
  const auto* table = reinterpret_cast<const uint8_t*>(&info) + info.biSize;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15, stored as 16.
  size_t stride = (static_cast<size_t>(w) * depth / 8 + 3) & ~size_t(3);
  HBITMAP bm = create_bitmap(w, h);
  if (!bm) return 0;
  cairo_surface_t* s = find(bm)->bitmap->surface;
  cairo_surface_flush(s);
  uint8_t* out = cairo_image_surface_get_data(s);
  int out_stride = cairo_image_surface_get_stride(s);
  const auto* in = static_cast<const uint8_t*>(bits);
  for (int row = 0; row < h; ++row) {
    // A positive height means bottom-up rows: with h 3, output row 0 reads stored row 2.
    const uint8_t* src = in + stride * static_cast<size_t>(info.biHeight > 0 ? h - 1 - row : row);
    auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(out_stride) * row);
    for (int col = 0; col < w; ++col) {
      const uint8_t* bgr = depth == 8 ? table + 4 * src[col] : src + col * depth / 8;
      dst[col] = uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
    }
  }
  cairo_surface_mark_dirty(s);
  return bm;
}

}  // namespace

int stretch_dib_bits(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                     int src_height, const void* bits, const BitmapInfoHeader* info, UINT usage, DWORD rop) {
  if (!bits || !info || usage != DIB_RGB_COLORS) return 0;
  Lock lock(table().mutex);
  trace_call("dib %d %d %d %d", x, y, width, height);
  HBITMAP bm = bitmap_of_dib(bits, *info);
  if (!bm) return 0;
  int h = std::abs(info->biHeight);
  HDC mem = create_compatible_dc(0);
  HGDIOBJ old = select_object(mem, bm);
  // Bottom-up rows: the source's bottom edge is counted from the last row.
  int top = info->biHeight > 0 ? h - src_y - src_height : src_y;
  // In a bottom-up DIB of 100 rows, src_y 10 with 20 rows gives top 70.
  BOOL done = stretch_blt(dst, x, y, width, height, mem, src_x, top, src_width, src_height, rop);
  // The bitmap is deselected first: one still selected into a DC is not to be deleted.
  select_object(mem, old);
  delete_dc(mem);
  delete_object(bm);
  // Success reports the DIB's full height, not the rows drawn.
  return done ? h : 0;
}

HBITMAP load_png_bitmap(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  // cairo reports a failed load through the status of a surface it still returns, which is
  // destroyed like a good one.
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return 0;
  }
  int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  Lock lock(table().mutex);
  HBITMAP bm = create_bitmap(w, h);
  if (bm) {
    cairo_t* cr = cairo_create(find(bm)->bitmap->surface);
    // White underneath, so transparent parts of the PNG come out white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(png);
  return bm;
}

bool write_bitmap_png(HBITMAP bitmap, const std::string& path) {
  Lock lock(table().mutex);
  Object* o = find(bitmap, ObjectKind::Bitmap);
  return o && cairo_surface_write_to_png(o->bitmap->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool write_dc_png(HDC hdc, const std::string& path) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc) return false;
  cairo_surface_t* s = target_surface(*dc);
  // A target that is no image surface gives false and writes no file.
  return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform::gdi
