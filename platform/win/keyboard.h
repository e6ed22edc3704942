// Key state of the calling thread. get_key_state answers as of the last
// input message the thread took from its queue (the platform's rule), so a
// handler sees the Shift keys as they were when its key was pressed;
// get_async_key_state answers as of the last input injected. The two Shift
// (Control, Alt) keys are kept apart; VK_SHIFT is down when either is.
#pragma once
#include "platform/win/types.h"

namespace platform::win {

// High bit (negative) when down; bit 0 when toggled (Caps, Num, Scroll Lock).
SHORT get_key_state(int vk);
SHORT get_async_key_state(int vk);
// 256 bytes: 0x80 down, 0x01 toggled.
void get_keyboard_state(BYTE* keys);
void set_keyboard_state(const BYTE* keys);

namespace detail {
// The character a key-down makes with the given key state (a Japanese
// keyboard's layout), or -1 when it makes none.
int char_for_key(UINT vk, const BYTE* keys);
}  // namespace detail

}  // namespace platform::win
