// Who and what the machine is: computer name, logged-on user, word size.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// The computer name into `buf`. *size: in, the buffer's room in bytes; out,
// the name's length without the NUL, or on failure (room too small,
// ERROR_BUFFER_OVERFLOW) the room needed with the NUL. Owner and caption
// are not used. TRUE on success.
YORB_EXPORT BOOL GetCompName(HWND owner, const char* caption, char* buf, DWORD* size);
// The user the process runs as. *size: in, the room; out, the length with
// the NUL, also when the room was too small (ERROR_INSUFFICIENT_BUFFER).
// A failure shows the system's text for the error (caller's caption, no
// beep) and returns FALSE.
YORB_EXPORT BOOL GetLogOnName(HWND owner, const char* caption, char* buf, DWORD* size);
// 64 on a 64-bit system, else 32.
YORB_EXPORT int GetOsBit(void);
