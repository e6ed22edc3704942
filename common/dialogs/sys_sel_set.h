// The common code-list picker: mode 1 shows the list of a kind and lets the
// user take one row, mode 2 turns a code into its fixed-width text.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Results of mode 1: 1 OK on the code passed in, 2 OK on another code (or
// Esc), 64 キャンセル, 16 終了, 8 戻る, 65535 when the dialog cannot be made.
// Mode 2 returns 1; any other mode returns `mask` and does nothing.
//
// `code` addresses one byte for every kind; kind 14 (windows) writes the
// chosen row's number there. `text` receives the chosen row's text (at
// most 61 bytes with its NUL); kind 15 reads its maker codes from it first.
YORB_EXPORT WORD SysSelSet(HWND owner, const char* caption, BYTE mode, WORD mask, BYTE group, BYTE detail,
                           BYTE* code, char* text);

// The window reference of kind 14, in a place of its own (one per thread):
// the caller puts the parent window there before asking for its children
// (DetailCnt 2) and finds the chosen window there after OK. The end code
// is 1 when the chosen window is the one the place held, else 2.
YORB_EXPORT HWND* SysSelSetWindow(void);
