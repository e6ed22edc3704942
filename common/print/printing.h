// The printing calls of YORB32 in one include: control codes by file
// handle, by a caller's printer DC, by output mode and by the four-mode
// dispatchers; printer DCs and device modes; spool replay and page
// brackets.
#pragma once
#include "common/print/mode_aware_calls.h"
#include "common/print/multi_calls.h"
#include "common/print/pass_through_calls.h"
#include "common/print/printer_dc_calls.h"
#include "common/print/printer_file_calls.h"
#include "common/print/spool_replay.h"
