// The frame's accelerator table 128. Only the program's own message loop
// translates it; the pumps that wait for a field do not, so a waiting
// field gets these keys itself.
#pragma once
#include "platform/win/message_queue.h"

namespace app4070 {

// The command of a key-down message, 0 when the table has none. The
// modifier state is the keyboard's as the message was taken.
UINT accelerator_command(const platform::win::MSG& msg);

}  // namespace app4070
