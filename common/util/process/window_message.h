// Messages to the windows of other programs of the suite, found by a part
// of their title.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Posts the message to the first visible top-level window, in z-order, that
// has no owner and whose title contains `title_part` (whole characters,
// case kept). 0 posted, 1 no such window (an empty text names none).
YORB_EXPORT BYTE PostingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam);
// As PostingMsg, but the message is sent and its answer dropped. A window
// of another thread is never waited for: the message is handed to its
// queue, so a program that does not answer cannot hang the caller.
YORB_EXPORT BYTE SendingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam);
