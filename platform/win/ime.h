// Per-window input-method state: whether the window has an input context,
// whether the input method is open, and its conversion and sentence modes.
// Headless there is no composition: text typed through the input method
// arrives as WM_CHAR bytes (input.h).
#pragma once
#include "platform/win/types.h"

namespace platform::win {

struct ImeState {
  bool has_context = true;
  bool open = false;
  DWORD conversion = 0;  // IME_CMODE_ bits
  DWORD sentence = 0;
};

// False (and a default state) for a handle that is no window.
bool ime_state(HWND wnd, ImeState* out);
// Attaches or removes the window's input context.
bool ime_associate(HWND wnd, bool has_context);
// These fail without an input context, like the platform's calls.
bool ime_set_open(HWND wnd, bool open);
bool ime_get_open(HWND wnd);
bool ime_set_conversion(HWND wnd, DWORD conversion, DWORD sentence);
bool ime_get_conversion(HWND wnd, DWORD* conversion, DWORD* sentence);

}  // namespace platform::win
