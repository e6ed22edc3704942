// The access log: one row in table f070 for each connect and disconnect of
// a work area's connections, while the shared state turns the log on.
#pragma once
#include "platform/win/types.h"
#include "shared/record_images.h"
#include "shared/work_area.h"

namespace setup {

// The row of `event` as it is written: today's date and the time, the
// server process of connection 1, the event, login, caption, the two
// access-log texts and the computer name (each cut or blank-padded to its
// column's width), the manager switch as "On " / "Off". Sets the work
// area's TodayTm and the Date of its DateRec.
F070Record access_log_row(PCC& pcc, HWND owner, const char* event);

// Writes the row when EnvironmentSw is not 0 and connection 1 is open. The
// row is inserted over a connection of its own with connection 1's
// parameters, so it neither touches the work area's SQL buffer and record
// images nor joins a transaction the caller has open there; a failed
// insert is reported by the record layer as any insert is.
void access_log(PCC& pcc, HWND owner, const char* event);

}  // namespace setup
