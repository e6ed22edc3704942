// The desktop across processes: keeping this process's top-level windows
// published, the merged z-order, and the send time-out.
#include "platform/win/desktop.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "platform/win/desktop_table.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace {

std::atomic<DWORD> g_send_timeout{kDefaultSendTimeout};

}  // namespace

namespace detail {

void publish_window(HWND wnd, ZMove move, HWND after) {
  DesktopEntry entry;
  {
    auto lock = lock_table();
    auto w = lookup(wnd);
    if (!w || w->parent || w->destroying) {
      withdraw_entry(wnd);
      return;
    }
    entry.handle = wnd;
    entry.owner = w->owner;
    entry.style = w->style;
    entry.ex_style = w->ex_style;
    entry.class_name = w->class_name;
    entry.title = w->text;
  }
  publish_entry(std::move(entry), move, after);
}

std::optional<DesktopEntry> foreign_window(HWND wnd) {
  if (!wnd || wnd == kDesktopWindow || lookup(wnd)) return std::nullopt;
  return foreign_entry(wnd);
}

}  // namespace detail

std::vector<HWND> desktop_windows() {
  std::vector<HWND> own = top_level_windows();
  std::vector<detail::DesktopEntry> entries = detail::desktop_entries();
  std::set<HWND> published;
  const pid_t me = detail::own_pid();
  for (auto& e : entries)
    if (e.pid == me) published.insert(e.handle);
  // This process's published windows fill the places its entries hold, in
  // this process's own order; the others keep the table's order.
  std::vector<HWND> own_published, own_rest;
  for (HWND h : own) (published.count(h) ? own_published : own_rest).push_back(h);
  std::vector<HWND> out;
  size_t next_own = 0;
  for (auto& e : entries) {
    if (e.pid != me)
      out.push_back(e.handle);
    else if (next_own < own_published.size())
      out.push_back(own_published[next_own++]);
  }
  // Windows the table does not hold (none there, or it was full).
  out.insert(out.end(), own_rest.begin(), own_rest.end());
  return out;
}

DWORD get_window_process_id(HWND wnd) {
  if (detail::lookup(wnd)) return static_cast<DWORD>(detail::own_pid());
  auto other = detail::foreign_window(wnd);
  return other ? static_cast<DWORD>(other->pid) : 0;
}

void set_default_send_timeout(DWORD timeout_ms) { g_send_timeout = timeout_ms; }

DWORD default_send_timeout() { return g_send_timeout; }

}  // namespace platform::win
