// R77140's exports of the row and record conversions, for programs outside
// the library; the record dispatcher calls the same code directly.
#pragma once
#include <cstdint>

#include "shared/dbms_block.h"
#include "shared/export.h"

struct PCC;

// The row in lpDbms's SqlBuffer into the record image of FileNo (1-14) in
// the record area of that block (Dbms1 -> RecordArea1, ...). A block that is
// not one of lpPCC's three converts nothing.
YORB_EXPORT void RowToRec(PCC* lpPCC, DbmsBlock* lpDbms, uint8_t FileNo);

// The record image of FileNo (low byte) as SQL in lpDbms's SqlBuffer; mode
// (low byte) 1 UPDATE ... SET list, 2 INSERT, 3 bare SET list, 47 one COPY
// line. FunctionNo above 50 writes the block's SessionId into exflag. An
// unknown mode, or a block that is not one of lpPCC's three, writes nothing.
YORB_EXPORT void RecToRow(PCC* lpPCC, DbmsBlock* lpDbms, int32_t FunctionNo, int32_t FileNo, int32_t mode);
