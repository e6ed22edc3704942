// PrintingWindow: the clipboard's picture of a window on a printer, screen
// colours turned into black on white, enlarged quadrant by quadrant.
#include <algorithm>

#include "common/print/hard_copy.h"
#include "common/print/window_picture.h"
#include "common/util/message_box.h"
#include "common/util/process/system_colors.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/clipboard.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"

namespace g = platform::gdi;
namespace pw = platform::win;
using yorb::process::sys_color;

namespace yorb32 {
namespace {

// Prints the clipboard's bitmap in four quarters, each copied to a small tile bitmap and stretched
// from there onto the printer DC. For a DC with one colour plane the pixels are first recoloured
// by printed, in the clipboard's own bitmap. The clipboard stays open from fetching the handle
// until the last quarter is out, and every exit after opening it closes it. A clipboard without a
// bitmap counts as success; the failures show a message and return FALSE.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF, kGrey = 0x808080;
enum { COLOR_ACTIVECAPTION = 2, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_MENUTEXT = 7, COLOR_CAPTIONTEXT = 9,
       COLOR_GRAYTEXT = 17 };

// The printed colour of a screen pixel at row y; the first rule that fits.
COLORREF printed(COLORREF c, int y, const COLORREF* table) {
  int caption = pw::get_system_metrics(pw::SM_CYCAPTION);
  // Both limits are inclusive: with a caption of 20, a menu of 20 and a border of 1, the menu
  // rules still hold at row 41.
  int bars = caption + pw::get_system_metrics(pw::SM_CYMENU) + pw::get_system_metrics(pw::SM_CYBORDER);
  if (y <= caption && c == sys_color(COLOR_ACTIVECAPTION)) return kWhite;
  if (y <= caption && c == sys_color(COLOR_CAPTIONTEXT)) return kBlack;
  if (y <= bars && c == sys_color(COLOR_MENU)) return kWhite;
  if (y <= bars && c == sys_color(COLOR_MENUTEXT)) return kBlack;
  if (y <= bars && c == sys_color(COLOR_GRAYTEXT)) return kRed;
  // Must stand before the next rule: where the window background is white, it stays white here
  // instead of turning black below.
  if (c == sys_color(COLOR_WINDOW)) return kWhite;
  if (c == kWhite || c == kGrey) return kBlack;
  // The table needs at least 18 entries, since index 17 is read. The black list is searched first,
  // so a colour found in both lists prints black.
  if (table) {
    for (int i : {0, 3, 4, 5, 9, 6, 7})
      if (c == table[i]) return kBlack;
    for (int i : {8, 11, 12, 13, 14, 15, 16, 17})
      if (c == table[i]) return kWhite;
  }
  return c;
}

}  // namespace
}  // namespace yorb32

YORB_EXPORT BOOL PrintingWindow(HWND owner, const char* caption, HDC dc, const COLORREF* colors, uint8_t size) {
  using namespace yorb32;
  int left = 30, top = size == 1 ? 0 : 30, scale = size == 1 ? 2 : 1;
  bool planes = g::get_device_caps(dc, g::PLANES) > 1;
  // Offsets and scale grow together: size 1 ends with top 0 and scale 4, other sizes with top 60
  // and scale 2.
  if (planes) left = 60, top *= 2, scale *= 2;
  // A clipboard held elsewhere is a failure: its picture was not printed.
  if (!pw::open_clipboard(owner)) {
    OkMessageBox(owner, caption, "[PrintWindow] Fault OpenClipboard()");
    return FALSE;
  }
  HBITMAP pic = pw::get_clipboard_handle(pw::CF_BITMAP);
  if (!pic) {
    pw::close_clipboard();
    return TRUE;
  }
  auto fail = [&](const char* text) {
    OkMessageBox(owner, caption, text);
    pw::close_clipboard();
    return FALSE;
  };
  g::set_map_mode(dc, g::MM_TEXT);
  SIZE s = g::bitmap_size(pic);
  if (s.cx <= 0 || s.cy <= 0) return fail("[PrintWindow] Fault GetObject()");
  // Halves round down, so a side of one pixel gives 0 and ends in the bitmap failure below.
  int tw = s.cx / 2, th = s.cy / 2;
  HBITMAP tile = tw > 0 && th > 0 ? g::create_bitmap(tw, th) : 0;
  if (!tile) return fail("[PrintWindow] Fault CreateCompatibleBitmap()");
  BOOL ok = TRUE;
  {
    // Both selections end with this block, before the tile is deleted.
    SelectedBitmap screen(pic), printer(tile, dc);
    if (!screen.dc() || !printer.dc()) {
      ok = FALSE;
      OkMessageBox(owner, caption, "[PrintWindow] Fault CreateCompatibleDC()");
    } else if (!screen.ok() || !printer.ok()) {
      ok = FALSE;
      OkMessageBox(owner, caption, "[PrintWindow] Fault SelectObject()");
    } else {
      if (!planes)
        for (int y = 0; y < s.cy; ++y)
          for (int x = 0; x < s.cx; ++x) {
            COLORREF c = g::get_pixel(screen.dc(), x, y), p = printed(c, y, colors);
            if (p != c) g::set_pixel(screen.dc(), x, y, p);
          }
      // Bit 0 of q picks the right half, bit 1 the lower one. With a 100 by 80 tile, left 30, top
      // 0 and scale 2, q = 3 lands at 230, 160 and covers 200 by 160. A failed stretch stops the
      // remaining quarters.
      for (int q = 0; q < 4 && ok; ++q) {
        int qx = (q & 1) ? tw : 0, qy = (q & 2) ? th : 0;
        g::bit_blt(printer.dc(), 0, 0, tw, th, screen.dc(), qx, qy, g::SRCCOPY);
        if (!g::stretch_blt(dc, left + qx * scale, top + qy * scale, tw * scale, th * scale, printer.dc(), 0, 0, tw,
                            th, g::SRCCOPY)) {
          ok = FALSE;
          OkMessageBox(owner, caption, "[PrintWindow] Fault StretchBlt()");
        }
      }
    }
  }
  g::delete_object(tile);
  pw::close_clipboard();
  return ok;
}
