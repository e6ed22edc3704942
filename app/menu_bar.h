// The frame's menu bar (resource 128 less its first popup): a strip at the
// top of the frame's client area whose items send their command to the
// frame when enabled; Alt with an item's mnemonic letter does the same.
// Greyed items are drawn grey and do nothing.
#pragma once
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace app4070 {

struct MenuBarItem {
  std::string text;  // Shift-JIS, "&" before the mnemonic
  UINT command;      // 0: a popup (the removed 処理選択)
  bool enabled = true;
};

class MenuBar {
 public:
  // The resource as loaded: 処理選択 first, then the frame's four items.
  MenuBar();
  const std::vector<MenuBarItem>& items() const { return m_items; }
  // By position, as the frame removes the first popup.
  bool remove_at(size_t position);
  bool enable_item(size_t position, bool enable);
  bool enable_command(UINT command, bool enable);
  bool command_enabled(UINT command) const;
  // The command for Alt + `letter` (upper case), 0 when none is enabled.
  UINT mnemonic_command(char letter) const;

  // The window of the strip, a child of the frame.
  HWND create(HWND frame, int width);
  HWND hwnd() const { return m_hwnd; }
  // Repaints the strip (the framework's DrawMenuBar).
  void redraw();
  int height() const;

 private:
  std::vector<MenuBarItem> m_items;
  HWND m_hwnd = 0;
  HWND m_frame = 0;
  std::vector<RECT> m_places;
  void paint();
  void click(int x);
};

}  // namespace app4070
