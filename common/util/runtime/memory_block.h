// Large temporary buffers as global memory blocks that stay locked from
// GMemoryAlloc to GMemoryFree. The caller keeps the 32-bit handle in a
// variable of its own, whose address both functions take.
//
// With an owner window a failure is fatal: the message "[ハード　エラー]",
// the failing step and the block name in brackets go to
// AbnormalEndMessageBox, which ends the program. Without an owner failures
// are silent and the caller decides.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Allocates `size` bytes with the platform's allocation `flags` (2 movable,
// 0x40 zero-filled), stores the handle in *handle (0 when the allocation
// failed) and returns the locked pointer, or null.
YORB_EXPORT void* GMemoryAlloc(HWND owner, const char* caption, WORD flags, DWORD size, const char* name,
                               HGLOBAL* handle);
// Unlocks and frees the block in *handle, then sets *handle to 0. A handle
// of 0 frees nothing and reports nothing.
YORB_EXPORT void GMemoryFree(HWND owner, const char* caption, HGLOBAL* handle, const char* name);
