// Small picture helpers: a colour's rectangle in a window, point
// conversion on a DC, memory metafiles.
#include "common/print/hard_copy.h"
#include "common/print/window_picture.h"
#include "common/util/message_box.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"

namespace g = platform::gdi;

YORB_EXPORT RECT RectSearchByRGB(HWND wnd, RECT rect, COLORREF color) {
  using namespace yorb32;
  RECT found{0, 0, 0, 0};
  // Both edges of rect count as inside: left 10 and right 19 give a width of 10.
  int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
  HBITMAP screen = window_picture(wnd);
  HBITMAP area = w > 0 && h > 0 && screen ? g::create_bitmap(w, h) : 0;
  if (area) {
    SelectedBitmap src(screen), dst(area);
    // White goes in first, so any part that the copy below leaves alone compares as white.
    g::bit_blt(dst.dc(), 0, 0, w, h, 0, 0, 0, g::WHITENESS);
    g::bit_blt(dst.dc(), 0, 0, w, h, src.dc(), 0, 0, g::SRCCOPY);
    // 0 stands for "not found", so nothing is found in row or column 0.
    for (int y = 1; y < h && found.left == 0; ++y)
      for (int x = 1; x < w && found.left == 0; ++x)
        if (g::get_pixel(dst.dc(), x, y) == color) found.left = x, found.top = y;
    if (found.left) {
      // right is the first column after the run of the colour in the found row: a run from 5 to 8
      // gives 9.
      for (int x = found.left + 1; x < w && found.right == 0; ++x)
        if (g::get_pixel(dst.dc(), x, found.top) != color) found.right = x;
      // The last row stands when the colour runs down to the edge; otherwise the loop replaces it
      // with the first row that differs in the found column.
      found.bottom = h - 1;
      for (int y = found.top + 1; y < h; ++y)
        if (g::get_pixel(dst.dc(), found.left, y) != color) {
          found.bottom = y;
          break;
        }
    }
  }
  // src and dst have ended with the block above, before the bitmaps they were given are deleted
  // here.
  if (area) g::delete_object(area);
  if (screen) g::delete_object(screen);
  return found;
}

YORB_EXPORT BOOL DPointToLPoint(HWND, const char*, DeviceContextObject* dc, int count, POINT* points) {
  if (!dc || !points || count <= 0) return FALSE;
  // The attribute DC is asked first, and the output DC serves when there is none.
  return g::dp_to_lp(dc->hAttribDC ? dc->hAttribDC : dc->hDC, points, count);
}

YORB_EXPORT BOOL LPointToDPoint(HWND, const char*, DeviceContextObject* dc, int count, POINT* points) {
  if (!dc || !points || count <= 0) return FALSE;
  // The choice of DC must match DPointToLPoint, or the two conversions could use different
  // mappings and no longer undo each other.
  return g::lp_to_dp(dc->hAttribDC ? dc->hAttribDC : dc->hDC, points, count);
}

YORB_EXPORT HDC CreateMemoryMetaFile(HWND owner, const char* caption) {
  HDC dc = g::create_metafile_dc();
  // AbnormalEndMessageBox does not return, so a caller never receives a null DC from here.
  if (!dc) AbnormalEndMessageBox(owner, caption, "[ソフト  エラー]\nfail CreateMetaFile\n");
  return dc;
}

YORB_EXPORT HMETAFILE CloseMemoryMetaFile(HWND owner, const char* caption, HDC metafile_dc) {
  HMETAFILE mf = g::close_metafile(metafile_dc);
  if (!mf) AbnormalEndMessageBox(owner, caption, "[ソフト  エラー]\nfail CloseMetaFile\n");
  return mf;
}
