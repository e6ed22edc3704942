// Internal: the process-wide table of window records. Every field of a
// record is read and written under the table's mutex; procedures are never
// called with it held.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/ime.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace platform::win::detail {

struct Window {
  HWND handle = 0;
  std::shared_ptr<ThreadState> thread;
  std::string class_name;
  UINT class_style = 0;
  std::string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = 0;
  HWND owner = 0;
  int id = 0;
  RECT rect{};  // parent's client coordinates for a child, else screen
  std::shared_ptr<const WindowProc> proc;
  std::vector<std::pair<std::string, uintptr_t>> props;
  ImeState ime;
  std::shared_ptr<void> class_data;
  std::shared_ptr<void> host_data;
  LONG_PTR user_data = 0;
  bool needs_paint = false;
  int paints = 0;
  bool destroying = false;
  std::vector<HWND> children;  // z-order
};

struct WindowTable {
  std::recursive_mutex mutex;
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> top_levels;  // z-order, frontmost first
  HWND next = 0;
};

// The desktop is a fixed handle with the screen's rectangle; it is no entry
// of the table and no parent of the top-level windows.
inline constexpr HWND kDesktopWindow = 0x00010000;

WindowTable& table();
using TableLock = std::unique_lock<std::recursive_mutex>;
inline TableLock lock_table() { return TableLock(table().mutex); }
std::shared_ptr<Window> lookup(HWND wnd);
// Forgets every window (no messages); for the reset.
void clear_table();

}  // namespace platform::win::detail
