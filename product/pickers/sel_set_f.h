// The master-record picker: a master's rows in a list dialog (mode 1), or
// a maker's name from its code (mode 2) through the shared name caches.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Kinds: 1 vehicle makers (f030, cached), 2 aftermarket makers (f040,
// cached), 25 customer classes (f030, one-byte code), 33 suppliers (table
// 7; DetailCnt 1 adds "新規登録"). `code` addresses a u16 (one byte for
// kind 25); `text` receives the name and must hold 21 bytes. Mode 1: 1 or 2
// from 了解 (code unchanged or changed), 64, 16, 8 from the buttons, 32
// when nothing is listed, or after カナ検索 (mask bit 8192) the result of
// Select. Mode 2 and any other mode: 1.
YORB_EXPORT WORD SelSetF(PCC* lpPCC, HWND owner, BYTE mode, WORD mask, BYTE group, BYTE detail, void* code,
                         char* text);
