// The record dispatcher on the keyed record files: checks the file number,
// takes the base operation apart and calls the one export of the keyed
// record layer that performs it; starts the client with the product's file
// layout and creates data files with their owner name.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/iocs_block.h"
#include "shared/record_area.h"

namespace tables {

// What one call works with, all parts of one work area.
struct IocsWork {
  HWND owner;
  const char* caption;      // caption of every message
  char* message;            // the work area's 163,840-byte message buffer
  IocsBlock* iocs;          // the keyed-file control block
  RecordArea* area;         // RecordArea1: records and keys of the files
  const char* data_folder;  // char[51], ends in a backslash
};

// One operation; returns the block's Status (0 on the error-report path).
// A file number or operation that the files do not serve ends the program.
int32_t iocs_dispatch(const IocsWork& work, int32_t function_no, int32_t file_no, int32_t key_no);

}  // namespace tables
