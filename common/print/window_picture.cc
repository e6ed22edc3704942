/*
 * Builds a bitmap of a window by painting it white and then copying the window and its visible
 * descendants onto it. Each window is drawn before its children, so they land on top of it. All
 * positions are taken relative to the top window's rectangle. SelectedBitmap holds the memory DC
 * while the drawing runs, and the finished bitmap is left to the caller.
 */
#include "common/print/window_picture.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_surface.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"

namespace g = platform::gdi;
namespace pw = platform::win;

namespace yorb32 {

namespace {

void draw_tree(HDC dst, HWND wnd, const RECT& origin) {
  // A hidden window ends the descent here, so its children are left out too.
  if (!pw::is_window_visible(wnd)) return;
  pw::update_window(wnd);
  RECT r{};
  pw::get_window_rect(wnd, &r);
  if (HDC src = g::get_dc(wnd)) {
    SIZE s = g::window_surface_size(wnd);
    // Screen positions become bitmap positions: a child at left 130 under an origin of 100 is
    // drawn at x = 30.
    g::bit_blt(dst, r.left - origin.left, r.top - origin.top, s.cx, s.cy, src, 0, 0, g::SRCCOPY);
    g::release_dc(wnd, src);
  }
  for (HWND child : pw::child_windows(wnd)) draw_tree(dst, child, origin);
}

}  // namespace

HBITMAP window_picture(HWND wnd) {
  RECT r{};
  if (!pw::get_window_rect(wnd, &r) || r.right <= r.left || r.bottom <= r.top) return 0;
  HBITMAP bmp = g::create_bitmap(r.right - r.left, r.bottom - r.top);
  if (!bmp) return 0;
  SelectedBitmap pic(bmp);
  g::bit_blt(pic.dc(), 0, 0, r.right - r.left, r.bottom - r.top, 0, 0, 0, g::WHITENESS);
  draw_tree(pic.dc(), wnd, r);
  return bmp;
}

SelectedBitmap::SelectedBitmap(HBITMAP bitmap, HDC reference) {
  m_dc = g::create_compatible_dc(reference);
  if (m_dc) m_old = g::select_object(m_dc, bitmap);
}

SelectedBitmap::~SelectedBitmap() {
  if (!m_dc) return;
  // The old object goes back first, so the bitmap is no longer selected when the DC is deleted and
  // outlives it.
  if (m_old) g::select_object(m_dc, m_old);
  g::delete_dc(m_dc);
}

}  // namespace yorb32
