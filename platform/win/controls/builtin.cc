// The table of built-in control classes and their shared notification.
#include <iterator>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/tree_view.h"
#include "platform/win/messages.h"
#include "platform/win/text_util.h"
#include "platform/win/window.h"

namespace platform::win::detail {

// Writes to out only on a match, and then with the table's spelling of the name, not the caller's.
bool builtin_class(const std::string& name, WindowClass* out) {
  static const struct {
    const char* name;
    LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM);
  } kClasses[] = {
      {kButtonClass, button_proc},      {kStaticClass, static_proc},         {kEditClass, edit_proc},
      {kListBoxClass, list_box_proc},   {kComboBoxClass, combo_box_proc},    {kProgressClass, progress_proc},
      {kTreeViewClass, tree_view_proc},
  };
  for (const auto& c : kClasses)
    if (iequals(name, c.name)) {
      *out = WindowClass{c.name, c.proc, CS_DBLCLKS};
      return true;
    }
  return false;
}

void notify_parent(HWND ctl, WORD code) {
  HWND parent = get_parent(ctl);
  // A control without a parent notifies nobody. The message is sent, not posted, so the parent's
  // handler has finished when this returns and may have changed the control's state in the
  // meantime.
  if (parent)
    send_message(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(get_dlg_ctrl_id(ctl)), code), static_cast<LPARAM>(ctl));
}

}  // namespace platform::win::detail
