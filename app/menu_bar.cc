/*
 * Keeps a list of labelled commands, draws it as a strip window and turns a click into a
 * WM_COMMAND posted to the frame. Painting records each item's rectangle and clicks are tested
 * against those rectangles, so nothing can be hit before the first paint. Removing or enabling an
 * item changes the list alone; redraw() must follow for the strip and its click areas to match.
 * The mnemonic lookup reads the same list but sends nothing, leaving that to its caller.
 */
#include "app/menu_bar.h"

#include <cctype>

#include "app/command_ids.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/message_queue.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace g = platform::gdi;

MenuBar::MenuBar()
    : m_items{{"処理選択(&S)", 0, true},
              {"印刷装置(&P)", ID_PRINTER_SETUP, true},
              {"カレンダー(&I)", ID_CALENDAR, true},
              {"ﾍﾙﾌﾟ(&H)", ID_HELP, true},
              {"終了(&X)", ID_EXIT_MENU, true}} {}

// Later items move down one place: once position 0 is removed, 印刷装置 is position 0 for enable_item.
bool MenuBar::remove_at(size_t position) {
  if (position >= m_items.size()) return false;
  m_items.erase(m_items.begin() + static_cast<long>(position));
  return true;
}

bool MenuBar::enable_item(size_t position, bool enable) {
  if (position >= m_items.size()) return false;
  m_items[position].enabled = enable;
  return true;
}

bool MenuBar::enable_command(UINT command, bool enable) {
  for (auto& item : m_items)
    if (item.command == command) {
      item.enabled = enable;
      return true;
    }
  return false;
}

bool MenuBar::command_enabled(UINT command) const {
  for (const auto& item : m_items)
    if (item.command == command) return item.enabled;
  return false;
}

// Only the item's letter is raised to upper case, so `letter` must already be: 'X' finds 終了(&X),
// 'x' finds nothing. The first match decides, and a greyed one gives 0 just as no match does.
UINT MenuBar::mnemonic_command(char letter) const {
  for (const auto& item : m_items) {
    size_t amp = item.text.find('&');
    if (amp == std::string::npos || amp + 1 >= item.text.size()) continue;
    if (std::toupper(static_cast<unsigned char>(item.text[amp + 1])) == letter)
      return item.enabled ? item.command : 0;
  }
  return 0;
}

int MenuBar::height() const { return win::get_system_metrics(win::SM_CYMENU); }

HWND MenuBar::create(HWND frame, int width) {
  m_frame = frame;
  // The window procedure captures this, so the MenuBar must stay at its address while the window
  // lives.
  m_hwnd = win::create_window({.class_name = "R4070MenuBar",
                               .style = win::WS_CHILD | win::WS_VISIBLE,
                               .parent = frame,
                               .proc =
                                   [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                     if (msg == win::WM_PAINT) {
                                       paint();
                                       win::validate(h);
                                       return 0;
                                     }
                                     if (msg == win::WM_LBUTTONUP) {
                                       click(static_cast<short>(lp & 0xFFFF));
                                       return 0;
                                     }
                                     return win::def_window_proc(h, msg, wp, lp);
                                   },
                               .x = 0,
                               .y = 0,
                               .cx = width,
                               .cy = height()});
  return m_hwnd;
}

void MenuBar::redraw() {
  if (m_hwnd) win::invalidate(m_hwnd);
}

void MenuBar::paint() {
  RECT rc{};
  win::get_client_rect(m_hwnd, &rc);
  HDC dc = g::get_dc(m_hwnd, rc.right, rc.bottom);
  if (!dc) return;
  HBRUSH face = g::create_solid_brush(g::rgb(212, 208, 200));
  g::fill_rect(dc, &rc, face);
  g::delete_object(face);
  HFONT font = g::create_font(-12, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  HGDIOBJ old = g::select_object(dc, font);
  g::set_bk_mode(dc, g::TRANSPARENT);
  m_places.clear();
  int x = 6;
  for (const auto& item : m_items) {
    std::string shown;
    for (char c : item.text)
      if (c != '&') shown += c;
    SIZE sz{};
    g::get_text_extent_point(dc, shown.c_str(), static_cast<int>(shown.size()), &sz);
    // Six pixels of padding on either side of the text: at x = 6 a 60-pixel text gets the cell 6
    // to 78, is drawn at 12, and the next cell starts at 78.
    RECT place{x, 0, x + sz.cx + 12, rc.bottom};
    m_places.push_back(place);
    g::set_text_color(dc, item.enabled ? g::rgb(0, 0, 0) : g::rgb(128, 128, 128));
    g::text_out(dc, x + 6, (rc.bottom - sz.cy) / 2, shown.c_str(), static_cast<int>(shown.size()));
    x = place.right;
  }
  // The font must be out of the DC before it can be deleted.
  g::select_object(dc, old);
  g::delete_object(font);
  g::release_dc(m_hwnd, dc);
}

void MenuBar::click(int x) {
  // The rectangles date from the last paint and may differ in number from the items, hence both
  // bounds.
  for (size_t i = 0; i < m_places.size() && i < m_items.size(); ++i) {
    if (x < m_places[i].left || x >= m_places[i].right) continue;
    const auto& item = m_items[i];
    // Posted, not sent, so this click handler has returned before the frame runs the command.
    if (item.enabled && item.command) win::post_message(m_frame, win::WM_COMMAND, item.command, 0);
    return;
  }
}

}  // namespace app4070
