// X key symbols to the platform's virtual keys.
#pragma once
#include <string>

#include "platform/win/types.h"

namespace platform::display {

// The virtual key of a key symbol (F1-F24, the movement and editing keys,
// letters, digits, keypad, both Shift, Control and Alt keys), or 0.
UINT vk_for_keysym(unsigned long keysym);
// Half-width katakana key symbols as their JIS X 0201 byte; else empty.
std::string kana_for_keysym(unsigned long keysym);

}  // namespace platform::display
