// Window properties, stored in the window's record.
#include "platform/win/properties.h"

#include "platform/win/text_util.h"
#include "platform/win/window_table.h"

namespace platform::win {

using detail::lock_table;
using detail::lookup;

// Keeps named values in each window's record, matching names case-insensitively with a linear
// scan. Each function locks the table before looking the window up and holds the lock until it
// returns. Setting a name again replaces the value in place, so its position and first spelling
// stay.
bool set_prop(HWND wnd, const std::string& name, uintptr_t value) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w || name.empty()) return false;
  for (auto& [n, v] : w->props)
    if (detail::iequals(n, name)) {
      v = value;
      return true;
    }
  w->props.emplace_back(name, value);
  return true;
}

uintptr_t get_prop(HWND wnd, const std::string& name) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) return 0;
  for (auto& [n, v] : w->props)
    if (detail::iequals(n, name)) return v;
  // A property stored as 0 gives the same result as a missing one.
  return 0;
}

uintptr_t remove_prop(HWND wnd, const std::string& name) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  if (!w) return 0;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (detail::iequals(it->first, name)) {
      uintptr_t v = it->second;
      w->props.erase(it);
      return v;
    }
  return 0;
}

std::vector<std::pair<std::string, uintptr_t>> enum_props(HWND wnd) {
  auto lock = lock_table();
  auto w = lookup(wnd);
  // Returns a copy, so the caller walks it without the lock.
  return w ? w->props : std::vector<std::pair<std::string, uintptr_t>>{};
}

}  // namespace platform::win
