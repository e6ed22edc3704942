// R77140's record operations on the database: the one export for them.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/dbms_block.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Runs FunctionNo (biases included; negative: the error report of that
// operation) on FileNo (low 8 bits) with KeyNo over `block`, one of lpPCC's
// three connection blocks. Extra is read by the keyed read (non-zero: no
// lock checks), the sorted queries and cursor declarations (2: descending),
// the row pick of a kept result (row index) and the cursor fetch (batch
// size). Returns the block's Status; 0 after an error report.
YORB_EXPORT int32_t DBMS(PCC* lpPCC, HWND owner, DbmsBlock* block, int32_t FunctionNo, int32_t FileNo, int32_t KeyNo,
                         int32_t Extra);
