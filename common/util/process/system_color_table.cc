// The program's table of system colours.
#include <array>
#include <mutex>

#include "common/util/process/system_colors.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb::process {

namespace {

// Keeps one array of display-element colours for the whole process behind a mutex, starting from
// built-in defaults. Reads fetch a single colour under the lock. A change is checked in full,
// written under one lock and only then announced to the top-level windows, while a reset restores
// the defaults without telling any window.
constexpr UINT kSysColorChange = 0x0015;

// Red goes in the low byte, green in bits 8-15 and blue in bits 16-23, so rgb(0, 128, 128) gives
// 0x808000.
constexpr COLORREF rgb(int r, int g, int b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

// The classic desktop's colours.
constexpr std::array<COLORREF, kSystemColorCount> kDefaults = {
    rgb(192, 192, 192), rgb(0, 128, 128),   rgb(0, 0, 128),     rgb(128, 128, 128), rgb(192, 192, 192),
    rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(255, 255, 255),
    rgb(192, 192, 192), rgb(192, 192, 192), rgb(128, 128, 128), rgb(0, 0, 128),     rgb(255, 255, 255),
    rgb(192, 192, 192), rgb(128, 128, 128), rgb(128, 128, 128), rgb(0, 0, 0),       rgb(192, 192, 192),
    rgb(255, 255, 255), rgb(0, 0, 0),       rgb(223, 223, 223), rgb(0, 0, 0),       rgb(255, 255, 225),
    rgb(180, 180, 180), rgb(0, 0, 255),     rgb(16, 132, 208),  rgb(181, 181, 181), rgb(51, 153, 255),
    rgb(240, 240, 240)};

struct Table {
  std::mutex mutex;
  std::array<COLORREF, kSystemColorCount> colors = kDefaults;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

COLORREF sys_color(int element) {
  if (element < 0 || element >= kSystemColorCount) return 0;
  std::lock_guard lock(table().mutex);
  return table().colors[element];
}

bool set_sys_colors(std::span<const int> elements, std::span<const COLORREF> colors) {
  if (elements.size() != colors.size()) return false;
  // All indices are checked before the first write, so one bad element leaves the whole table
  // unchanged.
  for (int e : elements)
    if (e < 0 || e >= kSystemColorCount) return false;
  {
    // The inner block ends the lock before windows are messaged: the mutex is not recursive, and a
    // handler calling sys_color on this thread would deadlock.
    std::lock_guard lock(table().mutex);
    for (size_t i = 0; i < elements.size(); ++i) table().colors[elements[i]] = colors[i];
  }
  for (HWND h : pw::top_level_windows()) {
    pw::post_message(h, kSysColorChange, 0, 0);
    pw::invalidate(h);
  }
  return true;
}

void reset_sys_colors() {
  std::lock_guard lock(table().mutex);
  table().colors = kDefaults;
}

}  // namespace yorb::process
