// Dialogs from templates held as data: a caption, a size in dialog units, a
// font and a list of controls (kind, id, rectangle in dialog units, text,
// style, creation data). Modal dialogs run their own nested message loop;
// modeless ones live in whatever loop the caller runs.
//
// A dialog procedure answers a message with a result, or std::nullopt to
// leave it to the default dialog handling (def_dlg_proc). As with the
// application framework's dialogs, an unhandled OK or Cancel command ends a
// modal dialog with IDOK or IDCANCEL.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/styles.h"
#include "platform/win/types.h"

namespace platform::win {

struct DialogItem {
  std::string class_name;  // the kind: a built-in control class (controls/controls.h) or a registered class
  int id = 0;              // -1 for a control nobody addresses
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string text;                  // Shift-JIS
  DWORD style = 0;                   // WS_CHILD is implied; WS_VISIBLE too unless `hidden`
  DWORD ex_style = 0;
  std::string creation_data;  // bytes handed to the control's WM_CREATE (CreateInfo::create_params)
  bool hidden = false;
};

struct DialogTemplate {
  std::string caption;  // Shift-JIS
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string font_face;             // empty: the system's dialog base units
  int font_points = 0;
  std::vector<DialogItem> items;
};

using DialogProc = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// The dialog window's class name.
inline constexpr const char* kDialogClass = "#32770";

// Creates the dialog and its controls, sends WM_INITDIALOG (wParam: the
// first tab-stop control, lParam: `init`) and shows it when the template is
// WS_VISIBLE. 0 when a control refuses creation.
HWND create_dialog(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init = 0);
// Runs the dialog modally: disables the owner's top-level window, shows the
// dialog and runs a loop (is_dialog_message, translate, dispatch) until
// end_dialog; then enables and activates the owner again and destroys the
// dialog. Returns end_dialog's result; -1 when it could not be created or
// was destroyed without end_dialog. WM_QUIT ends the loop and is posted again.
INT_PTR dialog_box(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init = 0);
// Ends a modal dialog's loop with `result` (a modeless dialog is hidden).
bool end_dialog(HWND dlg, INT_PTR result);
bool is_dialog(HWND wnd);

LRESULT def_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// Keyboard handling of a dialog for a message taken from the queue: Tab and
// Shift+Tab move between tab stops, arrows within a group, Enter presses the
// default button, Esc sends IDCANCEL, unless the control with the focus asks
// for those keys (WM_GETDLGCODE). Any other message of the dialog or its
// controls is translated and dispatched. False for another window's message.
bool is_dialog_message(HWND dlg, const MSG& msg);
HWND get_next_dlg_tab_item(HWND dlg, HWND ctl, bool previous);
HWND get_next_dlg_group_item(HWND dlg, HWND ctl, bool previous);
// The controls of the group (WS_GROUP up to the next WS_GROUP) that holds
// the child `ctl` of `dlg`, in tab order.
std::vector<HWND> dlg_group(HWND dlg, HWND ctl);

// Dialog units to pixels with the dialog's own base units.
bool map_dialog_rect(HWND dlg, RECT* rect);
// The dialog's base units (width low, height high); the system's for a
// window that is no dialog.
LONG dialog_base_units(HWND dlg);
// The face and point size the dialog's template asked for.
bool dialog_font(HWND dlg, std::string* face, int* points);

bool set_dlg_item_text(HWND dlg, int id, const std::string& text);
std::string get_dlg_item_text(HWND dlg, int id);
LRESULT send_dlg_item_message(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
bool check_dlg_button(HWND dlg, int id, UINT check);
UINT is_dlg_button_checked(HWND dlg, int id);

}  // namespace platform::win
