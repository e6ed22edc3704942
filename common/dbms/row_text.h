// RowText: rows of a result handed back in the block's SqlBuffer.
//
// One row is a run of NUL-terminated strings, one per column in the
// result's column order: "name=value", or the value alone for a column
// whose name contains "convert"; a null field has an empty value. An empty
// string follows the last column. Several rows stand one after another with
// no mark between them and one empty string at the end. The whole buffer
// (163,840 bytes) reads as zero beyond the RowText, as if it had been
// cleared whole before the first string was written: only the part that
// the layer's last RowText or the caller's statement now in the buffer
// occupied is cleared (the buffer is taken to be as the layer left it
// apart from that statement; a block on a new connection is cleared whole).
#pragma once
#include "shared/dbms_block.h"

namespace dbms {

// Renders row `row` of `result` into b->SqlBuffer. A row that does not fit
// (with its final empty string) leaves an empty RowText and gives false.
bool render_row(DbmsBlock* b, const pg_result* result, int row);

// Renders every row of `result`, one after another. All or nothing, as above.
bool render_rows(DbmsBlock* b, const pg_result* result);

// Whether row `row` of `result` would fit in SqlBuffer as RowText.
bool row_fits(const pg_result* result, int row);

// An empty RowText: the buffer cleared.
void clear_row_text(DbmsBlock* b);

}  // namespace dbms
