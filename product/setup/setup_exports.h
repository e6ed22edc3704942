// Start-up and release exports of the product library. Each takes the
// program's work area first and the owner window of its messages second.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Fills the configuration part of the work area; always TRUE.
YORB_EXPORT BOOL ControlGet(PCC* lpPCC, HWND owner);
// Sets up paths, colours, drawing objects, printer settings, the control
// block links and the SessionId (after ControlGet).
YORB_EXPORT void R771DataCreate(PCC* lpPCC, HWND owner);
// Deletes the drawing objects R771DataCreate created.
YORB_EXPORT void R771DataDelete(PCC* lpPCC);
// Writes one access-log row for `event` ("connect", "bye") when the log is
// on and connection 1 is open.
YORB_EXPORT void AccessLog(PCC* lpPCC, HWND owner, const char* event);
