// The record dispatcher of the database road: a Btrieve-style operation
// (FunctionNo, FileNo, KeyNo) on one of the work area's three connections
// becomes the SQL of its base operation in the block's SqlBuffer and a call
// of the record layer; fetched rows become record images, and record locks
// follow the rules of record_locks.h.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace dispatch {

// One operation; returns the block's Status (0 after an error report).
// A FileNo outside the tables on an operation that names one, and a base
// operation this road does not serve, end the program with their message.
// A block that is not one of the work area's three is refused with 1.
int32_t dbms(PCC* pcc, HWND owner, DbmsBlock* block, int32_t function_no, int32_t file_no, int32_t key_no,
             int32_t extra);

// DB_COPY_IN's extra for a table created in the caller's open transaction
// (no cursor open in it): the rows go in frozen.
inline constexpr int32_t kCopyIntoNewTable = 1;

// Whether an operation passes the FileNo check: a table number (1-49,
// 51-99), or an operation that names no table.
bool file_number_allowed(int32_t function_no, unsigned file);

// Whether the database road serves this base operation.
bool base_served(int32_t base);

}  // namespace dispatch
