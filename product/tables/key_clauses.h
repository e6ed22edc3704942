// Keyed access in SQL: the WHERE clause that selects the rows with a key's
// values (taken from the file's key buffer) and the ORDER BY clause that
// sorts by the key's columns.
#pragma once
#include <optional>
#include <string>

#include "product/tables/connection.h"

namespace tables {

// The WHERE clause of (file, key) with the values of the area's key buffer,
// its leading blank and closing ";" included, e.g.
// " WHERE f07001 = '1' AND f07002 = '2' AND f07003 = '3';". None for a pair
// that has no clause (every key of table 11, a key number the table does
// not have, a file above 14): such a statement would reach every row. A
// text key holding a character that no stored text can hold gives
// " WHERE FALSE;".
std::optional<std::string> where_clause(const RecordArea& area, unsigned file_no, int key_no);

// Appends the WHERE clause to the block's SqlBuffer. False, with nothing
// appended, when the pair has no clause or the buffer has no room; a keyed
// update or delete must then not be sent.
bool where_by_key(const Connection& connection, unsigned file_no, int key_no);

// The ORDER BY clause of (file, key) without its ";": direction 2 sorts
// descending ("F06001 DESC,F06002 DESC"), any other value ascending
// ("F06001  ASC,F06002  ASC"). Empty for a pair without a clause.
std::string order_clause(unsigned file_no, int key_no, int direction);

// Rewrites the caller's query in the block's SqlBuffer (which must not end
// with ";") so that it is sorted by the key: the clause goes in front of a
// " LIMIT" (or, without one, an " OFFSET") tail, and ";" ends the query.
// False, with the buffer unchanged, when the result would not fit.
bool order_by_key(DbmsBlock& block, unsigned file_no, int key_no, int direction);

}  // namespace tables
