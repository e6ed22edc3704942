// Message boxes: every module's way of telling the user something. Each
// sounds a beep first; the argument order is owner, caption, text.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Warning: OK button, exclamation icon.
YORB_EXPORT void OkMessageBox(HWND owner, const char* caption, const char* text);
// Questions (question icon); `extra` is OR-ed into the style. They return
// the button: 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No.
YORB_EXPORT int OkCancelMessageBox(HWND owner, const char* caption, const char* text, UINT extra);
YORB_EXPORT int YesNoMessageBox(HWND owner, const char* caption, const char* text, UINT extra);
YORB_EXPORT int YesNoCancelMessageBox(HWND owner, const char* caption, const char* text, UINT extra);
YORB_EXPORT int RetryCancelMessageBox(HWND owner, const char* caption, const char* text);
// Fatal error: repeats until Cancel, sends the exit command to the owner's
// parent (or the owner), then ends the process with a failure exit code.
YORB_EXPORT [[noreturn]] void AbnormalEndMessageBox(HWND owner, const char* caption, const char* text);
