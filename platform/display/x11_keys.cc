// Key symbol table.
#include "platform/display/x11_keys.h"

#include <X11/keysym.h>

#include "platform/win/keys.h"

namespace platform::display {

using namespace platform::win;

// The ranges run in the same order on both sides, so an offset is enough: XK_F5 is 4 past XK_F1
// and gives VK_F1 + 4. Small and capital letters share one virtual key, XK_c and XK_C both giving
// 'C'.
UINT vk_for_keysym(unsigned long ks) {
  if (ks >= XK_F1 && ks <= XK_F24) return static_cast<UINT>(VK_F1 + (ks - XK_F1));
  if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (ks - XK_KP_0));
  switch (ks) {
    // The keypad sends its XK_KP_ movement symbols while Num Lock is off; they count as the
    // ordinary movement keys, and the digits were taken above.
    case XK_Home: case XK_KP_Home: return VK_HOME;
    case XK_End: case XK_KP_End: return VK_END;
    case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
    case XK_Next: case XK_KP_Next: return VK_NEXT;
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_Insert: case XK_KP_Insert: return VK_INSERT;
    case XK_Delete: case XK_KP_Delete: return VK_DELETE;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    // Shift+Tab usually arrives as XK_ISO_Left_Tab; without it, stepping backwards would have no
    // virtual key.
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_space: return VK_SPACE;
    case XK_Shift_L: return VK_LSHIFT;
    case XK_Shift_R: return VK_RSHIFT;
    case XK_Control_L: return VK_LCONTROL;
    case XK_Control_R: return VK_RCONTROL;
    // Some keyboard mappings put Meta on the Alt keys, so both names give the same side's key.
    case XK_Alt_L: case XK_Meta_L: return VK_LMENU;
    case XK_Alt_R: case XK_Meta_R: return VK_RMENU;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Henkan: return VK_CONVERT;
    case XK_Muhenkan: return VK_NONCONVERT;
    case XK_Zenkaku_Hankaku: case XK_Kanji: return VK_KANJI;
    // Punctuation and other symbols end here, and the caller must take 0 as "no virtual key".
    default: return 0;
  }
}

// Taking off 0x400 leaves the byte itself: 0x4b1 gives 0xB1. The result is one Shift-JIS byte, not
// UTF-8.
std::string kana_for_keysym(unsigned long ks) {
  // XK_overline .. XK_semivoicedsound lie on JIS X 0201's 0xA1..0xDF less 0x380.
  if (ks >= 0x4a1 && ks <= 0x4df) return std::string(1, static_cast<char>(ks - 0x400));
  return {};
}

}  // namespace platform::display
