// Whole-table conversion between the keyed record files and the database,
// on connection 1 and the work area's keyed-file block, with the record
// image of the table in RecordArea1 as the carrier (no field is converted).
// Calling thread: the user-interface thread; the progress box is live.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Copies the in-use records of data file `FileNo` (1 to 14) into its table,
// which is replaced: the drop, the create and the copy run in one
// transaction, so a failure at any point leaves the former table whole; a
// cancel commits the rows copied so far. TRUE when done or cancelled.
YORB_EXPORT BOOL DbxToSQL(PCC* lpPCC, HWND owner, uint8_t FileNo);

// Fills a new keyed file from the in-use rows of table `FileNo` (1 to 14)
// beside the data file and puts it in place of the data file only when
// complete. TRUE when done.
YORB_EXPORT BOOL SQLToDbx(PCC* lpPCC, HWND owner, uint8_t FileNo);
