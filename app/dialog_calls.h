// The common dialogs and picture calls of YORB32 that the frame's commands
// run: calendar, printer set-up, spool, hard copy.
#pragma once
#include "common/dialogs/calendar_dialog.h"
#include "common/dialogs/print_setup_dialogs.h"
#include "common/dialogs/spool_dialog.h"
#include "common/print/hard_copy.h"
