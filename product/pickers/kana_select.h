// The kana-prefix picker: the user types the first kana of a reading and
// picks from the rows of a master whose stored kana column begins with
// them.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// `master`: 1 vehicle makers (f030), 2 aftermarket makers (f040), 26
// members (f020). `preset` (at most 16 characters, or null) is searched at
// once for master 1. Result: 1 了解 (the code in *code), 64 取消, 16 終了,
// 8 戻る, 2 the platform's cancel command. Works on connection 1.
YORB_EXPORT WORD Select(PCC* lpPCC, HWND owner, WORD mask, BYTE master, BYTE spare, WORD* code,
                        const char* preset);
