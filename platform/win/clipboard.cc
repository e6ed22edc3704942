// The process-wide clipboard.
#include "platform/win/clipboard.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/win/messages.h"

namespace platform::win {
namespace {

struct Clipboard {
  bool open = false;
  std::thread::id opener;
  HWND open_window = 0;
  HWND owner = 0;
  std::optional<std::string> text;
  std::map<UINT, HANDLE32> handles;
  int failures = 0;
  std::function<void(UINT, HANDLE32)> release;
};

std::mutex g_mutex;
Clipboard& board() {
  static Clipboard c;
  return c;
}

bool opened_here(const Clipboard& c) { return c.open && c.opener == std::this_thread::get_id(); }

// Under the lock; hands the released handles out to be released unlocked.
void drop_handles(Clipboard& c, std::map<UINT, HANDLE32>* released) {
  released->insert(c.handles.begin(), c.handles.end());
  c.handles.clear();
}

void release_all(const std::map<UINT, HANDLE32>& released) {
  std::function<void(UINT, HANDLE32)> release;
  {
    std::lock_guard lock(g_mutex);
    release = board().release;
  }
  if (release)
    for (auto [format, handle] : released) release(format, handle);
}

}  // namespace

bool open_clipboard(HWND owner) {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  if (c.failures != 0) {
    if (c.failures > 0) --c.failures;
    return false;
  }
  if (c.open) return c.opener == std::this_thread::get_id() && c.open_window == owner;
  c.open = true;
  c.opener = std::this_thread::get_id();
  c.open_window = owner;
  return true;
}

bool close_clipboard() {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  if (!opened_here(c)) return false;
  c.open = false;
  c.open_window = 0;
  return true;
}

bool empty_clipboard() {
  std::map<UINT, HANDLE32> released;
  {
    std::lock_guard lock(g_mutex);
    auto& c = board();
    if (!opened_here(c)) return false;
    c.text.reset();
    drop_handles(c, &released);
    c.owner = c.open_window;
  }
  release_all(released);
  return true;
}

bool set_clipboard_text(const std::string& text) {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  if (!opened_here(c)) return false;
  c.text = text.substr(0, text.find('\0'));
  return true;
}

bool set_clipboard_handle(UINT format, HANDLE32 handle) {
  std::map<UINT, HANDLE32> released;
  {
    std::lock_guard lock(g_mutex);
    auto& c = board();
    if (!opened_here(c) || format == CF_TEXT) return false;
    auto it = c.handles.find(format);
    if (it != c.handles.end() && it->second != handle) released[format] = it->second;
    c.handles[format] = handle;
  }
  release_all(released);
  return true;
}

std::optional<std::string> get_clipboard_text() {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  if (!opened_here(c)) return std::nullopt;
  return c.text;
}

HANDLE32 get_clipboard_handle(UINT format) {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  if (!opened_here(c)) return 0;
  auto it = c.handles.find(format);
  return it == c.handles.end() ? 0 : it->second;
}

bool is_clipboard_format_available(UINT format) {
  std::lock_guard lock(g_mutex);
  auto& c = board();
  return format == CF_TEXT ? c.text.has_value() : c.handles.count(format) != 0;
}

HWND get_clipboard_owner() {
  std::lock_guard lock(g_mutex);
  return board().owner;
}

HWND get_open_clipboard_window() {
  std::lock_guard lock(g_mutex);
  return board().open ? board().open_window : 0;
}

void set_clipboard_release(std::function<void(UINT, HANDLE32)> release) {
  std::lock_guard lock(g_mutex);
  board().release = std::move(release);
}

void fail_clipboard_open(int count) {
  std::lock_guard lock(g_mutex);
  board().failures = count;
}

void reset_clipboard() {
  std::map<UINT, HANDLE32> released;
  {
    std::lock_guard lock(g_mutex);
    auto& c = board();
    drop_handles(c, &released);
  }
  release_all(released);
  std::lock_guard lock(g_mutex);
  auto release = board().release;
  board() = Clipboard{};
  board().release = release;
}

}  // namespace platform::win
