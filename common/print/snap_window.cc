// SnapWindow: a window, or rectangles of it stitched below each other and
// cleaned up for printing, as the clipboard's bitmap.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/print/hard_copy.h"
#include "common/print/window_picture.h"
#include "common/util/message_box.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/clipboard.h"
#include "platform/win/messages.h"

namespace g = platform::gdi;
namespace pw = platform::win;

namespace yorb32 {
namespace {

// Builds a bitmap from a picture of the window and gives it to the clipboard. Without rectangles
// the picture goes as it is; otherwise the clipped rectangles are copied one below another, right
// of a 40-pixel white margin, recoloured strip by strip and enlarged when scale is above 1.
// Whoever holds the bitmap last must free it: the clipboard owns it after a successful handover,
// and on failure it is deleted here.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000;

// On false the bitmap still belongs to the caller. The old clipboard contents are already gone if
// it is the setting that fails.
bool to_clipboard(HWND wnd, HBITMAP bmp) {
  if (!pw::open_clipboard(wnd)) return false;
  pw::empty_clipboard();
  bool ok = pw::set_clipboard_handle(pw::CF_BITMAP, bmp);
  pw::close_clipboard();
  return ok;
}

// Inside each block that starts where a row first shows the mark colour:
// white becomes black and the mark colour white.
void mark_blocks(HDC dc, int left, int right, int top, int bottom, COLORREF mark) {
  int y = top;
  while (y < bottom) {
    int start = -1;
    for (int x = left; x < right && start < 0; ++x)
      if (g::get_pixel(dc, x, y) == mark) start = x;
    if (start < 0) {
      ++y;
      continue;
    }
    // The height is measured down the start column alone, and before recolouring changes that
    // column. A mark at x = 50 in rows 10 to 19 gives rows 10 to 19 from x = 50 to the right edge,
    // and the search resumes at row 20. The first row always matches, so the outer loop moves on.
    int end = y;
    while (end < bottom && g::get_pixel(dc, start, end) == mark) ++end;
    for (int by = y; by < end; ++by)
      for (int x = start; x < right; ++x) {
        // Read once per pixel, so a white pixel just made black is not tested again.
        COLORREF c = g::get_pixel(dc, x, by);
        if (c == kWhite) g::set_pixel(dc, x, by, kBlack);
        else if (c == mark) g::set_pixel(dc, x, by, kWhite);
      }
    y = end;
  }
}

// Colours must match exactly; a null list or a count of 0 or less changes nothing.
void replace_colors(HDC dc, int left, int right, int top, int bottom, int count, const COLORREF* from,
                    COLORREF to) {
  if (count <= 0 || !from) return;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      COLORREF c = g::get_pixel(dc, x, y);
      if (std::find(from, from + count, c) != from + count) g::set_pixel(dc, x, y, to);
    }
}

// The rectangles (right and bottom included) cut to a window of `size`;
// the empty ones left out.
std::vector<RECT> clip_to(const RECT* rects, int count, SIZE size) {
  std::vector<RECT> out;
  for (int i = 0; i < count; ++i) {
    // In a window 640 wide, left -5 becomes 0 and right 700 becomes 639. A rectangle starting at
    // 650 ends up with left beyond right and is dropped, while left equal to right is one column
    // and stays.
    RECT c{std::max<LONG>(rects[i].left, 0), std::max<LONG>(rects[i].top, 0), std::min<LONG>(rects[i].right, size.cx - 1),
           std::min<LONG>(rects[i].bottom, size.cy - 1)};
    if (c.left <= c.right && c.top <= c.bottom) out.push_back(c);
  }
  return out;
}

// A side of a bitmap, or 0 when it is none a bitmap can have.
int picture_side(int64_t n) { return n > 0 && n <= 32767 ? static_cast<int>(n) : 0; }

BOOL snap_whole(HWND wnd, const char* caption) {
  HBITMAP bmp = window_picture(wnd);
  if (!bmp) {
    OkMessageBox(wnd, caption, "クリップボードへの転送に失敗しました");
    return FALSE;
  }
  // The picture is deleted only when the clipboard did not take it.
  if (!to_clipboard(wnd, bmp)) {
    g::delete_object(bmp);
    OkMessageBox(wnd, caption, "クリップボードへの転送に失敗しました");
    return FALSE;
  }
  return TRUE;
}

}  // namespace
}  // namespace yorb32

YORB_EXPORT BOOL SnapWindow(HWND wnd, const char* caption, const RECT* rects, int rect_count, int font_height,
                            int scale, int white_count, const COLORREF* white, int mark_count, const COLORREF* marks,
                            int black_count, const COLORREF* black) {
  using namespace yorb32;
  if (!rects || rect_count <= 0) return snap_whole(wnd, caption);
  HBITMAP screen = window_picture(wnd);
  // Only what the window shows is copied: each rectangle is cut to the
  // window, and one wholly outside it is left out.
  std::vector<RECT> parts = screen ? clip_to(rects, rect_count, g::bitmap_size(screen)) : std::vector<RECT>{};
  // Summed in 64 bits, so that many tall rectangles cannot overflow before picture_side judges the
  // total.
  int64_t wide = 0, high = 0;
  for (const RECT& r : parts) {
    wide = std::max<int64_t>(wide, int64_t{r.right} - r.left);
    // A strip takes bottom - top + 1 rows plus 6 blank ones, the same step y makes when copying.
    // Strips of 10 and 20 rows add 16 and 26, for a height of 41.
    high += int64_t{r.bottom} - r.top + 7;
  }
  int width = picture_side(wide + 40), height = picture_side(high - 1);
  // A missing window picture also leaves parts empty, so this one test covers that, no visible
  // rectangle and an impossible size.
  HBITMAP pic = !parts.empty() && width > 0 && height > 0 ? g::create_bitmap(width, height) : 0;
  if (!pic) {
    if (screen) g::delete_object(screen);
    OkMessageBox(wnd, caption, "クリップボードへの転送に失敗しました");
    return FALSE;
  }
  BOOL ok = TRUE;
  {
    // The block ends both selections before screen is deleted and pic is selected again for
    // enlarging.
    SelectedBitmap dst(pic), src(screen);
    if (!dst.ok() || !src.ok()) {
      OkMessageBox(wnd, caption, "[SnapWindow] Fault SelectObject()");
      ok = FALSE;
    } else {
      HFONT font = g::create_font(font_height, 0, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, g::FIXED_PITCH,
                                  "ＭＳ ゴシック");
      HGDIOBJ old_font = font ? g::select_object(dst.dc(), font) : 0;
      if (!font) OkMessageBox(wnd, caption, "Fault CreateFont()");
      // Whitens the margin and the gaps, which no strip covers.
      g::bit_blt(dst.dc(), 0, 0, width, height, 0, 0, 0, g::WHITENESS);
      int y = 0;
      for (const RECT& r : parts) {
        int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        g::bit_blt(dst.dc(), 40, y, w, h, src.dc(), r.left, r.top, g::SRCCOPY);
        // Cut to the bitmap so the pixel loops stay inside it: a strip of 100 columns in a bitmap
        // 139 wide stops at 139, not 140.
        int right = std::min(40 + w, width), bottom = std::min(y + h, height);
        // Marks go first, while their colours are still in the strip; the lists below may replace
        // them. A colour in both lists turns white, and stays so unless white itself is in the
        // black list.
        for (int m = 0; marks && m < mark_count; ++m) mark_blocks(dst.dc(), 40, right, y, bottom, marks[m]);
        replace_colors(dst.dc(), 40, right, y, bottom, white_count, white, kWhite);
        replace_colors(dst.dc(), 40, right, y, bottom, black_count, black, kBlack);
        y += r.bottom - r.top + 7;
      }
      if (old_font) g::select_object(dst.dc(), old_font);
      if (font) g::delete_object(font);
    }
  }
  g::delete_object(screen);
  if (ok && scale > 1) {
    // The product is taken in 64 bits: 20000 times 2 exceeds 32767, gives 0 and ends in the
    // failure below.
    int big_width = picture_side(int64_t{width} * scale), big_height = picture_side(int64_t{height} * scale);
    HBITMAP big = big_width > 0 && big_height > 0 ? g::create_bitmap(big_width, big_height) : 0;
    bool stretched = false;
    if (big) {
      SelectedBitmap from(pic), to(big);
      if (from.ok() && to.ok())
        stretched = g::stretch_blt(to.dc(), 0, 0, big_width, big_height, from.dc(), 0, 0, width, height, g::SRCCOPY);
    }
    // One of the two bitmaps is freed either way, and pic remains the one to hand over or to
    // delete at the end.
    if (stretched) {
      g::delete_object(pic);
      pic = big;
    } else {
      if (big) g::delete_object(big);
      OkMessageBox(wnd, caption, "[SnapWindow] Fault SelectObject()");
      ok = FALSE;
    }
  }
  if (ok && !to_clipboard(wnd, pic)) {
    OkMessageBox(wnd, caption, "クリップボードへの転送に失敗しました");
    ok = FALSE;
  }
  // After success pic belongs to the clipboard and must not be deleted.
  if (!ok) g::delete_object(pic);
  return ok;
}
