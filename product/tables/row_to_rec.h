// Fetched rows (RowText in the block's SqlBuffer: "name=value" strings, an
// empty string at the end) turned into the binary record images.
#pragma once
#include <cstdint>
#include <string>

#include "product/tables/connection.h"

namespace tables {

// Converts the row in the block's SqlBuffer into the record image of
// `file_no` (1-14) in the connection's area: numbers narrowed to their
// fields, texts rebuilt from their stored form and brought to their width,
// arrays split. exflag goes to the block's RowExflag, the aggregate aliases
// (wAmt01, wAmt02, dAmt01-dAmt05) to the area. Columns absent from the row
// leave their fields as they were.
//
// A number too large (or too small) for its field is stored as the nearest
// value the field can hold, never wrapped: 300 into an 8-bit field gives
// 255. An exflag beyond 32 bits reads as held by another work area.
void row_to_record(const Connection& connection, unsigned file_no);
// The same for row `row` of a fetched result, read in place: the record
// comes out as from that row's RowText.
void row_to_record(const Connection& connection, unsigned file_no, const pg_result* result, int row);

// The value of the column `name` (six characters) in the block's RowText,
// or null. With "[nnn]" behind the name (element number right-aligned in
// three places, counted from 0) the element of an array value, copied into
// `work`; null when the array has fewer elements.
const char* row_array_value(const DbmsBlock& block, const char* name, std::string& work);
// The same for row `row` of a fetched result.
const char* row_array_value(const pg_result* result, int row, const char* name, std::string& work);

}  // namespace tables
