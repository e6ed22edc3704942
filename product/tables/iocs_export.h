// R77140's record operations on the keyed record files: the one export.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Runs FunctionNo (biases included; negative: the error report of that
// operation) on the data file FileNo (low 8 bits) with KeyNo, through the
// work area's keyed-file block, message caption and message buffer.
// A_INITIATE (41) starts the client with the product's files in
// DataFolder and returns 1; B_CREATE (14) makes the file anew with its
// owner name and leaves it closed. Returns the block's Status; 0 after an
// error report. Operations the files do not serve end the program.
YORB_EXPORT int32_t IOCS(PCC* lpPCC, HWND owner, int32_t FunctionNo, int32_t FileNo, int32_t KeyNo);
