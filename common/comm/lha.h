// The LHA archive command (YORB32 export).
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Runs one archiver command line (the archiver's own syntax). With an owner
// a failure is shown ("LhaSetBackGroundMode() Falut", "LhaSetCursorMode()
// Falut", or "Lha() Falut" under a caption holding the archiver's output).
// Returns FALSE after any failure, with or without an owner.
YORB_EXPORT BOOL UnlhaExecute(HWND owner, const char* caption, const char* command_line);
