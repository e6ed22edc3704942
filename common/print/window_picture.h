// A window as the screen shows it: its own pixels with every visible
// descendant drawn at its place, as one bitmap; and a memory DC with a
// bitmap selected, released in one go.
#pragma once
#include "platform/gdi/types.h"
#include "platform/win/types.h"

namespace yorb32 {

// The window's size from its window rectangle; 0 when it has none.
HBITMAP window_picture(HWND wnd);

class SelectedBitmap {
 public:
  explicit SelectedBitmap(HBITMAP bitmap, HDC reference = 0);
  ~SelectedBitmap();
  SelectedBitmap(const SelectedBitmap&) = delete;
  SelectedBitmap& operator=(const SelectedBitmap&) = delete;
  HDC dc() const { return m_dc; }
  bool ok() const { return m_dc != 0 && m_old != 0; }

 private:
  HDC m_dc = 0;
  HGDIOBJ m_old = 0;
};

}  // namespace yorb32
