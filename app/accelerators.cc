/*
 * Turns a key-down message into a command id by looking up the virtual key together with the held
 * state of Shift, Ctrl and Alt. The match is exact on all three modifiers, so Ctrl+C finds a
 * command while Ctrl+Shift+C finds none.
 */
#include "app/accelerators.h"

#include "app/command_ids.h"
#include "platform/win/keyboard.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"

namespace app4070 {

namespace {

using namespace platform::win;

struct Accel {
  UINT vk;
  bool shift, ctrl, alt;
  UINT command;
};

const Accel kTable[] = {
    {VK_HOME, false, false, false, ID_EXIT_MENU}, {VK_F1, false, false, false, ID_HELP},
    {VK_F1, true, false, false, ID_CONTEXT_HELP}, {VK_F11, true, false, false, ID_HARDCOPY},
    {'P', false, true, false, ID_FILE_PRINT},     {'N', false, true, false, ID_FILE_NEW},
    {'O', false, true, false, ID_FILE_OPEN},      {'S', false, true, false, ID_FILE_SAVE},
    {'C', false, true, false, ID_EDIT_COPY},      {VK_INSERT, false, true, false, ID_EDIT_COPY},
    {'X', false, true, false, ID_EDIT_CUT},       {VK_DELETE, true, false, false, ID_EDIT_CUT},
    {'V', false, true, false, ID_EDIT_PASTE},     {VK_INSERT, true, false, false, ID_EDIT_PASTE},
    {'Z', false, true, false, ID_EDIT_UNDO},      {VK_BACK, false, false, true, ID_EDIT_UNDO},
    {VK_F6, false, false, false, ID_NEXT_PANE},   {VK_F6, true, false, false, ID_PREV_PANE},
};

// Bit 0x8000 is set while the key is down; the mask drops the low toggle bit.
bool held(int vk) { return (get_key_state(vk) & 0x8000) != 0; }

}  // namespace

UINT accelerator_command(const MSG& msg) {
  // WM_SYSKEYDOWN is let in for the Alt entry: Alt+Backspace arrives as that message, not as
  // WM_KEYDOWN.
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
  bool shift = held(VK_SHIFT), ctrl = held(VK_CONTROL), alt = held(VK_MENU);
  for (const auto& a : kTable)
    if (a.vk == msg.wParam && a.shift == shift && a.ctrl == ctrl && a.alt == alt) return a.command;
  return 0;
}

}  // namespace app4070
