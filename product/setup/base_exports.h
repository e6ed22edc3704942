// Exports of the base information, the window title and the database
// rights. Each takes the program's work area first and a window second.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Loads BaseInf from the base-information record over connection 1 (opened
// for the call when closed); TRUE when loaded.
YORB_EXPORT BOOL BaseInfGet(PCC* lpPCC, HWND owner);
// Takes the next number of counter kind (low byte: 1, 2 or 4) under the
// record lock; the number, or 0 when none was taken.
YORB_EXPORT uint32_t BaseDnoUpdate(PCC* lpPCC, HWND owner, uint32_t Kind);
// Gives Number back when it is still the counter's last; TRUE when the
// record was checked (and, where needed, written), FALSE otherwise.
YORB_EXPORT BOOL BaseDnoCheck(PCC* lpPCC, HWND owner, uint32_t Kind, uint32_t Number);
// Fills the f010 image of RecordArea1 for a new installation; writes
// nothing to the database. The second word is not used.
YORB_EXPORT void F010Set(PCC* lpPCC, uint32_t Unused);

// Sets the caption of `wnd` from the title, the association name, today's
// and the processing date; FALSE (caption unchanged) without base
// information.
YORB_EXPORT BOOL WindowText(PCC* lpPCC, HWND wnd);

// Gives the group "<DbName>-group" all rights on table TableNo (low byte:
// 1-14; 0 for tables 1-11) of the server of connection ConnectionNo (low
// byte: 1-3); TRUE when every grant succeeded.
YORB_EXPORT BOOL Authorize(PCC* lpPCC, HWND owner, uint32_t ConnectionNo, uint32_t TableNo);
