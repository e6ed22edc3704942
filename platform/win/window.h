// Window objects of the headless window system: 32-bit handles with class,
// id, parent/owner, text, style and a window procedure.
//
// Contract: windows are created and used on one user-interface thread;
// the table itself is process-wide and guarded, so a handle is unique in
// the process. reset_windows() clears everything for the next test.
#pragma once
#include <functional>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowDesc {
  std::string class_name;
  std::string text;  // Shift-JIS
  DWORD style = 0;
  HWND parent = 0;  // child windows
  HWND owner = 0;   // owned popups
  int id = 0;
  WindowProc proc;  // may be empty: messages then go nowhere and answer 0
};

HWND create_window(const WindowDesc& desc);
// Sends WM_DESTROY, then removes the window and its children.
bool destroy_window(HWND wnd);
bool is_window(HWND wnd);

// The parent of a child window; for an owned popup, its owner; else 0.
HWND get_parent(HWND wnd);
HWND get_owner(HWND wnd);
int get_dlg_ctrl_id(HWND wnd);
std::string get_window_text(HWND wnd);
bool set_window_text(HWND wnd, const std::string& text);
std::string get_class_name(HWND wnd);

// Calls the window procedure synchronously (nesting allowed). A message to
// a handle that is no window answers 0.
LRESULT send_message(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// Marks a window as needing paint and, with update_window, paints it now.
void invalidate(HWND wnd);
bool update_window(HWND wnd);
// How many WM_PAINT messages update_window has delivered (tests).
int paint_count(HWND wnd);

// Removes every window; for tests.
void reset_windows();

}  // namespace platform::win
