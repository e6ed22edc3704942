// User input as the keyboard and mouse would give it, queued on the calling
// thread: key messages go to the window with the focus (the active window
// when none has it), mouse messages to the window clicked. The test driver
// (test_driver.h) and the platform's send-input call use these.
#pragma once
#include <string_view>

#include "platform/win/types.h"

namespace platform::win {

// One key transition. VK_LSHIFT/VK_RSHIFT (and the Control and Alt pairs)
// arrive as VK_SHIFT (VK_CONTROL, VK_MENU) messages that say which side;
// the generic codes count as the left key. With Alt down (or for F10) the
// messages are WM_SYSKEYDOWN/WM_SYSKEYUP.
void inject_key(UINT vk, bool down);
// Down and up.
void press_key(UINT vk);
// Text as the input method hands it over: one WM_CHAR per byte (a
// double-byte Shift-JIS character is two messages, lead byte first).
void inject_chars(std::string_view bytes);

enum class MouseButton { Left, Right };
// A click at a point of the window's client area: activates its top-level
// window, then queues button down and up (and, for a double click, the
// double-click message and a second up). Refused (false) when the window or
// its top-level window is hidden or disabled, as a user could not click it.
bool inject_click(HWND wnd, POINT client_pt, MouseButton button = MouseButton::Left, bool double_click = false);

}  // namespace platform::win
