// Thin exports: find the block's record area, run the conversion.
#include "product/tables/table_exports.h"

#include "product/tables/connection.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/row_to_rec.h"

// Nothing may escape into a caller that knows no C++ exceptions; the only
// one possible here is running out of memory, which leaves the record as
// it was.
YORB_EXPORT void RowToRec(PCC* lpPCC, DbmsBlock* lpDbms, uint8_t FileNo) {
  try {
    if (auto connection = tables::connection_of(lpPCC, lpDbms)) tables::row_to_record(*connection, FileNo);
  } catch (...) {
  }
}

YORB_EXPORT void RecToRow(PCC* lpPCC, DbmsBlock* lpDbms, int32_t FunctionNo, int32_t FileNo, int32_t mode) {
  try {
    if (auto connection = tables::connection_of(lpPCC, lpDbms))
      tables::render_record(*connection, FunctionNo, FileNo & 0xFF, mode & 0xFF);
  } catch (...) {
  }
}
