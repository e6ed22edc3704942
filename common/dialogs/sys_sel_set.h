// The common code-list picker: mode 1 shows the list of a kind and lets the
// user take one row, mode 2 turns a code into its fixed-width text.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Results of mode 1: 1 OK on the code passed in, 2 OK on another code (or
// Esc), 64 キャンセル, 16 終了, 8 戻る, 65535 when the dialog cannot be made.
// Mode 2 returns 1; any other mode returns `mask` and does nothing.
//
// `code` addresses one byte, except for kind 14 (windows): there it
// addresses a 32-bit window reference of 4 bytes (the parent window in for
// DetailCnt 2, the chosen window out), kept apart from the code bytes.
// `text` receives the chosen row's text (at most 61 bytes with its NUL);
// kind 15 reads its maker codes from it first.
YORB_EXPORT WORD SysSelSet(HWND owner, const char* caption, BYTE mode, WORD mask, BYTE group, BYTE detail,
                           BYTE* code, char* text);
