// Statements that touch the rows of one key: they are written only when the
// key has a WHERE clause, since without one they would reach every row.
#pragma once
#include <cstdint>
#include <string>

#include "product/tables/connection.h"

namespace tables {

// Writes `head` ("DELETE FROM f030", "UPDATE f030 SET exflag = '0'", ...)
// and the WHERE clause of (file, key) into SqlBuffer and returns 0. For a
// pair without a clause (table 11, a file above 14, a key the table does
// not have) SqlBuffer is emptied and the result is B_INVALID_KEY_NUMBER:
// the caller must not run the statement.
int16_t keyed_statement(const Connection& connection, const std::string& head, unsigned file_no, int key_no);

// B_UPDATE: the record's SET list (lock value by `function_no`) and the
// WHERE clause; the same refusal, or B_DATA_BUFFER_ERROR (nothing in
// SqlBuffer) for a record the rendering refuses.
int16_t keyed_update(const Connection& connection, int32_t function_no, unsigned file_no, int key_no);

// B_STAT: the statement that asks for the table's row count. The server's
// estimate is used when it has one; a table it has never analysed (-1 on
// current servers) is counted instead, so the answer is never negative.
void row_estimate_statement(DbmsBlock& block, unsigned file_no);

}  // namespace tables
