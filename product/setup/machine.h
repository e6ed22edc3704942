// What the start-up configuration asks of the machine: its computer name
// and the letters of its first fixed and removable drives, from the
// platform layer.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace setup {

// The platform's computer-name call: `size` holds the buffer's room on the
// way in. When the name and its NUL fit, they are copied, `size` becomes
// the name's length and the result is TRUE; otherwise the buffer is left
// alone, `size` becomes the room needed and the result is FALSE.
BOOL computer_name(char* buffer, uint32_t* size);

// The first letter from A to Z whose drive has this type (2 removable,
// 3 fixed), else 0.
char drive_letter(UINT type);

}  // namespace setup
