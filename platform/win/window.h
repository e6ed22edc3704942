// Window objects of the headless window system: 32-bit handles with class,
// id, parent/owner, text, rectangle, style, visibility and enabled state,
// and a window procedure.
//
// Contract: a window belongs to the thread that created it; its procedure
// runs on that thread (send_message from another thread waits for it). The
// table itself is process-wide and guarded, so a handle is unique in the
// process and other threads may read a window's attributes.
// reset_window_system() (reset.h) clears everything for the next test.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowDesc {
  std::string class_name;  // a registered class (window_class.h) or any name
  std::string text;        // Shift-JIS
  DWORD style = 0;
  HWND parent = 0;  // child windows (WS_CHILD is implied)
  HWND owner = 0;   // owned popups; a child given as owner means its top-level window
  int id = 0;
  WindowProc proc;  // empty: the class's procedure, else def_window_proc
  int x = 0, y = 0, cx = 0, cy = 0;  // parent's client coordinates, or screen
  DWORD ex_style = 0;
  const void* create_params = nullptr;
};

// What WM_CREATE's lParam points at.
struct CreateInfo {
  const void* create_params;
  HWND parent;
  HWND owner;
  int id;
  int x, y, cx, cy;
  DWORD style;
  DWORD ex_style;
  const char* text;
  const char* class_name;
};

// Sends WM_CREATE; a procedure answering -1 makes the creation fail (0).
// A window created visible then gets WM_SHOWWINDOW. Not WM_SIZE or WM_MOVE.
HWND create_window(const WindowDesc& desc);
// Destroys the window's owned popups, sends WM_DESTROY, destroys its
// children, sends WM_NCDESTROY and forgets it with its timers, queued
// messages and properties. Focus and activation leave it first.
bool destroy_window(HWND wnd);
bool is_window(HWND wnd);
// True when `wnd` is a descendant (child, grandchild ...) of `parent`.
bool is_child(HWND parent, HWND wnd);

// The parent of a child window; for an owned popup, its owner; else 0.
HWND get_parent(HWND wnd);
HWND get_owner(HWND wnd);
// The top-level window that contains `wnd` (itself for a top-level window).
HWND get_top_level(HWND wnd);
// GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST, GW_OWNER.
HWND get_window(HWND wnd, UINT relation);
// Direct children in z-order (the first created first: the tab order).
std::vector<HWND> child_windows(HWND parent);
// Top-level windows of the process in z-order, frontmost first.
std::vector<HWND> top_level_windows();
// The first top-level window whose class and title equal the given ones
// (ASCII case ignored); a null (or empty) argument matches any.
HWND find_window(const char* class_name, const char* title);
// The child of `parent` with control id `id`, else 0.
HWND get_dlg_item(HWND parent, int id);
int get_dlg_ctrl_id(HWND wnd);

std::string get_window_text(HWND wnd);
// Sends WM_SETTEXT; the default procedure stores the text.
bool set_window_text(HWND wnd, const std::string& text);
std::string get_class_name(HWND wnd);

LONG_PTR get_window_long(HWND wnd, int index);  // GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA
LONG_PTR set_window_long(HWND wnd, int index, LONG_PTR value);  // returns the previous value

// SW_ commands. Showing a top-level window activates it unless the command
// says not to. Returns whether the window was visible before.
bool show_window(HWND wnd, int cmd);
// Visible itself and every ancestor.
bool is_window_visible(HWND wnd);
// Returns whether the window was disabled before. Sends WM_ENABLE.
bool enable_window(HWND wnd, bool enable);
bool is_window_enabled(HWND wnd);

// Calls the window procedure synchronously (nesting allowed); from another
// thread it waits until the owning thread has run it. A message to a handle
// that is no window answers 0.
LRESULT send_message(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// The default handling of every message a procedure does not handle itself.
LRESULT def_window_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Replaces the window's procedure (subclassing); returns the previous one.
WindowProc set_window_proc(HWND wnd, WindowProc proc);
WindowProc get_window_proc(HWND wnd);

// Two slots of per-window C++ state: one for the window class's own code
// (built-in controls, dialogs, form controls) and one for a host framework.
enum class WindowSlot { Class, Host };
void set_window_data(HWND wnd, WindowSlot slot, std::shared_ptr<void> data);
std::shared_ptr<void> get_window_data(HWND wnd, WindowSlot slot);
template <class T>
std::shared_ptr<T> window_data(HWND wnd, WindowSlot slot) {
  return std::static_pointer_cast<T>(get_window_data(wnd, slot));
}

// Marks a window as needing paint; the queue then hands out WM_PAINT for it,
// or update_window paints it at once.
void invalidate(HWND wnd);
bool update_window(HWND wnd);
// Clears the need to paint without painting.
void validate(HWND wnd);
bool needs_paint(HWND wnd);
// How many WM_PAINT messages have reached the window (tests).
int paint_count(HWND wnd);

// Removes every window and all window-system state; for tests.
void reset_windows();

}  // namespace platform::win
