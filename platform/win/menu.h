// Pop-up menus: a list of commands (id, Shift-JIS label, greyed) tracked
// at a screen point for an owner window. Headless, the choice comes from a
// replaceable chooser (tests pick an item; by default nothing is chosen,
// as when the user clicks beside the menu). A chosen command that is not
// greyed reaches the owner as WM_COMMAND, or is returned with
// TPM_RETURNCMD.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

struct MenuItem {
  UINT id = 0;
  std::string text;  // "&" marks the mnemonic
  bool grayed = false;
};

struct PopupMenu {
  std::string title;  // the popup's own name in its menu resource
  std::vector<MenuItem> items;
};

struct MenuRequest {
  HWND owner = 0;
  int x = 0, y = 0;
  UINT flags = 0;
  PopupMenu menu;
};

// Answers the command chosen (0: none). Returns the previous chooser.
using MenuChooser = std::function<UINT(const MenuRequest&)>;
MenuChooser set_menu_chooser(MenuChooser chooser);

// The menus tracked on this thread since the last reset (tests).
const std::vector<MenuRequest>& menus_shown();
void reset_menus();

// Tracks the menu; returns the command with TPM_RETURNCMD, else non-zero
// when a command was chosen (it was then sent to the owner).
UINT track_popup_menu(const PopupMenu& menu, UINT flags, int x, int y, HWND owner);

}  // namespace platform::win
