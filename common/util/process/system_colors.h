// The system colours of the program's own windows (the platform's display
// elements 0-30), and loading them from an INI file.
#pragma once
#include <span>

#include "platform/win/types.h"
#include "shared/export.h"

// Reads the 21 colours of section "WIN31colors" (this platform reports
// itself as the NT family, never as version 3.95) of `ini_path`, each
// "red green blue", and sets them in one step. A missing or empty key
// shows "[path]\n[section]\n[key]\nが有りません。" with OkMessageBox and
// changes no colour.
YORB_EXPORT void AppliColorSet(HWND owner, const char* caption, const char* ini_path);

namespace yorb::process {

inline constexpr int kSystemColorCount = 31;

// The colour of a display element (0 for an index out of range).
COLORREF sys_color(int element);
// Sets the elements' colours together, then tells the program's top-level
// windows (WM_SYSCOLORCHANGE) and repaints them. False for a bad index.
bool set_sys_colors(std::span<const int> elements, std::span<const COLORREF> colors);
// Back to the classic defaults (tests).
void reset_sys_colors();

}  // namespace yorb::process
