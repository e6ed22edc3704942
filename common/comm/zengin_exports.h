// YORB32's bank-transfer exports, for the suite's other programs.
#pragma once
#include <cstdint>

#include "common/comm/zengin_record.h"
#include "platform/win/types.h"
#include "shared/export.h"

// Writes the marked rows (marker "小計", amount not 0) of rows 1 to `rows`
// of `table` as the request file of `kind` (1 to 5) in `folder`. The file
// is written under a temporary name and put in place only when whole, so a
// failure leaves a former file as it was. Every failure (a kind outside 1
// to 5, a value its field cannot hold, a negative amount, a failed write)
// ends the program with a box.
YORB_EXPORT void ZenginFormatOutput(HWND owner, const char* caption, const char* folder, uint8_t kind,
                                    uint32_t file_no, const ZenginTransferRow* table, uint16_t rows);

// Fills rows 1 on of `table` from the result file of `kind` and sets
// `*rows` to their count. On entry a non-zero `*rows` is the table's room
// (its last row number); 0 means the most a row count can hold. A result
// file with more data records than that, a broken record (a field out of
// its form: anything but digits where digits are due, a control byte or a
// split character in a text; the box names the record's number), a failed
// read or a missing file ends the program with a box. Records may be
// followed by CR LF or not.
YORB_EXPORT void ZenginFormatInput(HWND owner, const char* caption, const char* folder, uint8_t kind,
                                   uint32_t file_no, ZenginTransferRow* table, uint16_t* rows);
