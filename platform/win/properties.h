// Per-window properties: named values that any code holding the handle can
// set, read and remove (the suite identifies its main window by them and
// keeps wait state in them). Names compare ignoring ASCII case; a window's
// properties go with it when it is destroyed.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

// False for a handle that is no window.
bool set_prop(HWND wnd, const std::string& name, uintptr_t value);
// 0 when the window has no such property.
uintptr_t get_prop(HWND wnd, const std::string& name);
// Returns the value removed, 0 when there was none.
uintptr_t remove_prop(HWND wnd, const std::string& name);
// In the order they were set.
std::vector<std::pair<std::string, uintptr_t>> enum_props(HWND wnd);

}  // namespace platform::win
