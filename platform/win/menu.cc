// Pop-up menus answered by the chooser.
#include "platform/win/menu.h"

#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win {
namespace {

MenuChooser& chooser() {
  static MenuChooser c;
  return c;
}

thread_local std::vector<MenuRequest> t_shown;

}  // namespace

MenuChooser set_menu_chooser(MenuChooser c) {
  // The old chooser is handed back so that a caller can restore it afterwards.
  MenuChooser previous = std::move(chooser());
  chooser() = std::move(c);
  return previous;
}

const std::vector<MenuRequest>& menus_shown() { return t_shown; }
void reset_menus() { t_shown.clear(); }

UINT track_popup_menu(const PopupMenu& menu, UINT flags, int x, int y, HWND owner) {
  // A menu for a dead owner is not recorded in menus_shown either.
  if (!is_window(owner)) return 0;
  MenuRequest req{owner, x, y, flags, menu};
  t_shown.push_back(req);
  UINT chosen = chooser() ? chooser()(req) : 0;
  // The chooser's answer counts only if it names an item of this menu that is not greyed; an
  // unknown id is treated as no choice.
  bool offered = false;
  for (auto& item : menu.items)
    if (item.id == chosen && !item.grayed) offered = true;
  if (!offered) return 0;
  if (flags & TPM_RETURNCMD) return chosen;
  // The send is synchronous: the owner has handled the command before this returns. The message
  // carries only the low 16 bits of the id.
  send_message(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen;
}

}  // namespace platform::win
