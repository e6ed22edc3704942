// The table-name catalogue of a connection block and the creation of the
// product's tables on the server.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "shared/dbms_block.h"

namespace tables {

// Writes the catalogue at A_INITIATE: slots 1-14 "f010" ... "f140" and
// 51-64 "f510" ... "f640"; clears RowCount of files 1-11 and PgConn.
// Touches no other slot; returns 1.
int table_name_set(DbmsBlock& block);

// The statements that create table `file_no` (1-14) under the block's
// catalogue name: the table, then its indexes in key order. Empty for any
// other file.
std::vector<std::string> create_statements(const DbmsBlock& block, unsigned file_no);

// Runs the statements of `file_no` one by one, each written into SqlBuffer
// and handed to `run`, whose result goes into the block's Status; a failed
// statement does not stop the ones behind it. Returns the Status of the
// last. A file without a table sends nothing and gives B_INVALID_OPERATION.
int32_t create_table(DbmsBlock& block, unsigned file_no, const std::function<int32_t()>& run);

// B_CREATE on the PostgreSQL road: create_table through DBMS_CREATE with
// the caller's window, caption, message buffer and numbers.
int32_t TableCreate(HWND owner, const char* caption, char* message, DbmsBlock* block, int32_t FunctionNo,
                    int16_t FileNo, int8_t KeyNo);

}  // namespace tables
