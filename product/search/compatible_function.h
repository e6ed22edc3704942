// The stored function p771_pg_compatiblesearchtovx, which answers one
// request of the external parts-data system inside the database: it reads
// the request row (row 0) of table f080, searches f050 as the compatible
// search does, and leaves the answer in f080 for the bridge to read.
//
// Called with (1, request id, five further words that it does not read).
// The answer replaces the request's earlier answer rows: the first result
// goes into the request row's result fields (f08008 to f08015), result r
// (r >= 1) into row f08002 = r, at most 500 results in all. A row r that an
// earlier answer left is rewritten in place rather than deleted and added
// again, so that a request asked again and again does not fill f080 with
// dead rows that every later answer would have to step over. The request row
// then holds f08006 = 1 when more results were found than listed (else 0)
// and f08007 = the results listed, which is also the function's value.
// Raises an error when the request has no request row or the first word
// is not 1.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/dbms_block.h"

namespace search {

inline constexpr const char* kCompatibleFunctionName = "p771_pg_compatiblesearchtovx";

// The CREATE OR REPLACE FUNCTION statement.
std::string compatible_function_text();

// Creates (or replaces) the function on the block's connection through the
// record layer; returns the layer's status (0 when created).
int32_t create_compatible_function(HWND owner, const char* caption, char* message, DbmsBlock& block);

}  // namespace search
