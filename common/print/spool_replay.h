// Pass-through spool files replayed onto a printer DC, and the page
// brackets of the print context's printer DC (YORB32 exports).
//
// A spool file (one page) is records back to back: a 16-bit little-endian
// count, then that many bytes, up to the file's end. Empty strings are
// not spooled; a record of no bytes (older files) is passed over. A
// record longer than the replay buffer (16,384 bytes) is damage. Where
// the program ended a page, the file holds a page end (the count 0xFFFF)
// and the record of the page's eject, which replays like any record.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

inline constexpr unsigned kSpoolRecordMax = 16384;

// TRUE when every record went through the DC's pass-through escape. A
// file that cannot be read or ends inside a record shows "Fault _lread()"
// and gives FALSE; a refused escape gives FALSE without a message.
YORB_EXPORT BOOL PlayPMetaFile(HDC dc, const char* path);
// Starts a page on cDC1 in every output mode.
YORB_EXPORT int YorbStartPage(PrintContext* context);
// Ends the page on cDC1 in the drawing modes, and in the control-code
// modes for printer types 1, 2 and 4; otherwise a positive value. In mode
// 1 the printer first ejects the page (its form feed through the
// pass-through escape). In mode 2 the eject belongs to the spooled bytes:
// a page being spooled gets its page end and eject in the spool file, and
// nothing goes to the printer; after a replay of a file that holds page
// ends nothing more is owed, while an older file's replay gets an eject
// when it left its page open (its last bytes are not the form feed).
YORB_EXPORT int YorbEndPage(PrintContext* context);

namespace yorb::print {
// The page end of YorbEndPage for callers that bracket their own pages: a
// page that YorbEndPage would leave open is ended without an eject; in
// output mode 2 the page end and its eject go into the spool file.
int end_page_ejecting(PrintContext& pc);
}  // namespace yorb::print
