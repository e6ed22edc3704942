// The product's code-list picker and converter over the product's code
// lists: the common picker's contract with the work area first.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Mode 1: the list of the kind; 1 了解 on the code passed in, 2 on another
// (or Esc), 64 取消, 16 終了, 8 戻る, 65535 when the dialog cannot be made.
// Mode 2: the code's text into `text` (at most 18 bytes with the NUL);
// result 1. Any other mode: result 1, nothing done. Messages take their
// caption from lpPCC->MsgCaption and are formed in lpPCC->MsgBuf.
YORB_EXPORT WORD SelSet(PCC* lpPCC, HWND owner, BYTE mode, WORD mask, BYTE group, BYTE detail, BYTE* code,
                        char* text);
