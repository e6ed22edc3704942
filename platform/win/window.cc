// The process-wide window table.
#include "platform/win/window.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/messages.h"

namespace platform::win {
namespace {

struct Window {
  WindowDesc desc;
  bool needs_paint = false;
  int paints = 0;
};

struct Table {
  std::recursive_mutex mutex;
  std::map<HWND, std::shared_ptr<Window>> windows;
  HWND next = 0x10000;
};

Table& table() {
  static Table t;
  return t;
}

std::shared_ptr<Window> find(HWND wnd) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.windows.find(wnd);
  return it == t.windows.end() ? nullptr : it->second;
}

}  // namespace

HWND create_window(const WindowDesc& desc) {
  auto& t = table();
  HWND wnd;
  {
    std::lock_guard lock(t.mutex);
    if (desc.parent && !t.windows.count(desc.parent)) return 0;
    wnd = t.next++;
    auto w = std::make_shared<Window>();
    w->desc = desc;
    t.windows[wnd] = w;
  }
  send_message(wnd, WM_CREATE, 0, 0);
  return wnd;
}

bool destroy_window(HWND wnd) {
  if (!find(wnd)) return false;
  std::vector<HWND> children;
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (auto& [h, w] : t.windows)
      if (w->desc.parent == wnd || w->desc.owner == wnd) children.push_back(h);
  }
  for (HWND c : children) destroy_window(c);
  send_message(wnd, WM_DESTROY, 0, 0);
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.windows.erase(wnd);
  return true;
}

bool is_window(HWND wnd) { return find(wnd) != nullptr; }

HWND get_parent(HWND wnd) {
  auto w = find(wnd);
  if (!w) return 0;
  return w->desc.parent ? w->desc.parent : w->desc.owner;
}

HWND get_owner(HWND wnd) {
  auto w = find(wnd);
  return w ? w->desc.owner : 0;
}

int get_dlg_ctrl_id(HWND wnd) {
  auto w = find(wnd);
  return w ? w->desc.id : 0;
}

std::string get_window_text(HWND wnd) {
  auto w = find(wnd);
  return w ? w->desc.text : std::string();
}

bool set_window_text(HWND wnd, const std::string& text) {
  auto w = find(wnd);
  if (!w) return false;
  w->desc.text = text;
  return true;
}

std::string get_class_name(HWND wnd) {
  auto w = find(wnd);
  return w ? w->desc.class_name : std::string();
}

LRESULT send_message(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(wnd);  // kept alive while its procedure runs
  if (!w || !w->desc.proc) return 0;
  return w->desc.proc(wnd, msg, wp, lp);
}

void invalidate(HWND wnd) {
  if (auto w = find(wnd)) w->needs_paint = true;
}

bool update_window(HWND wnd) {
  auto w = find(wnd);
  if (!w) return false;
  if (w->needs_paint) {
    w->needs_paint = false;
    ++w->paints;
    send_message(wnd, WM_PAINT, 0, 0);
  }
  return true;
}

int paint_count(HWND wnd) {
  auto w = find(wnd);
  return w ? w->paints : 0;
}

void reset_windows() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.windows.clear();
}

}  // namespace platform::win
