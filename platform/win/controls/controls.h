// The built-in controls: plain push buttons, check boxes and radio buttons,
// statics, edits, list boxes, combo boxes and progress bars, with their
// usual messages and notifications (messages.h). Each keeps its state in its
// window's class slot; a dialog template names them by these class names.
#pragma once
#include <memory>
#include <string>

#include "platform/win/types.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

namespace platform::win {

inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kProgressClass = "msctls_progress32";
// The tree view (kTreeViewClass) has its own header: controls/tree_view.h.

// Chooses item wParam of a list box or combo box as a click on it would
// (lParam nonzero: a double click). The test driver's item clicks use it.
inline constexpr UINT WMX_CHOOSE_ITEM = 0xC0F0;

// The pixel position of a list box's first tab stop right of wParam
// pixels: how the painter expands a TAB of an item.
inline constexpr UINT WMX_NEXT_TAB_STOP = 0xC0F1;

// PBM_GETRANGE's optional out-parameter.
struct PBRANGE {
  int iLow;
  int iHigh;
};

namespace detail {

bool builtin_class(const std::string& name, WindowClass* out);

LRESULT button_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT static_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT edit_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT list_box_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT combo_box_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT progress_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT tree_view_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// WM_COMMAND with the control's id and `code` to its parent.
void notify_parent(HWND ctl, WORD code);

// A control's state: made and kept on WM_CREATE, found afterwards; null for
// messages that come before WM_CREATE.
template <class State>
std::shared_ptr<State> control_state(HWND wnd, UINT msg) {
  if (msg != WM_CREATE) return window_data<State>(wnd, WindowSlot::Class);
  auto state = std::make_shared<State>();
  set_window_data(wnd, WindowSlot::Class, state);
  return state;
}

}  // namespace detail
}  // namespace platform::win
