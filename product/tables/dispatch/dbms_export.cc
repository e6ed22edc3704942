// Thin export of the database dispatcher. Nothing may escape into a caller
// that knows no C++ exceptions; the only one possible is running out of
// memory, which is reported as a failed operation.
#include "product/tables/dispatch/dbms_export.h"

#include "product/tables/dispatch/dbms_dispatch.h"
#include "shared/record_codes.h"

YORB_EXPORT int32_t DBMS(PCC* lpPCC, HWND owner, DbmsBlock* block, int32_t FunctionNo, int32_t FileNo, int32_t KeyNo,
                         int32_t Extra) {
  if (!lpPCC) return rec::B_INVALID_OPERATION;
  try {
    return dispatch::dbms(lpPCC, owner, block, FunctionNo, FileNo, KeyNo, Extra);
  } catch (...) {
    if (block) block->Status = rec::B_IO_ERROR;
    return rec::B_IO_ERROR;
  }
}
