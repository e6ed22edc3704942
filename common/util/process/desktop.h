// The session and the keyboard of the program's own windows: remote
// session, toggle keys and the input-method mode of a field. Nothing here
// reaches other programs.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Nonzero in a remote desktop session.
YORB_EXPORT int RemoteSession(void);
// Brings a toggle key (Caps Lock, Num Lock, Scroll Lock) to `state` (0 off,
// 1 on) by a press and release through the thread's input queue, when it
// is not in that state yet.
YORB_EXPORT void YorbKeyboardStateSet(int vk, BYTE state);
// The input method of `wnd`: mode 0 closes it; mode 1 opens it in the
// conversion mode for the input kind (2 full-width alphanumeric; 3, 9
// half-width katakana; 4, 10 full-width katakana; 5-8 hiragana; 1 leaves
// everything as it is; others native), keeping its roman-input bit.
YORB_EXPORT void ShiftSet(HWND wnd, BYTE mode, int kind);
