// Messages to the windows of other programs of the suite, found by a part
// of their title.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Posts the message to the first visible top-level window, in z-order, of
// any program of the session that has no owner and whose title contains
// `title_part` (whole characters, case kept). 0 posted, 1 no such window
// (an empty text names none).
YORB_EXPORT BYTE PostingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam);
// As PostingMsg, but the message is sent and its answer dropped. Another
// thread or program is waited for at most the window system's send
// time-out (platform/win/desktop.h), so a program that does not answer
// cannot hang the caller; the result is 0 all the same.
YORB_EXPORT BYTE SendingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam);
