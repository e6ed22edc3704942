// The unawaited inserts through the block's record area.
#include "product/tables/dispatch/unawaited_insert.h"

#include <optional>

#include "common/dbms/dbms_exports.h"
#include "product/tables/dispatch/request.h"
#include "product/tables/rec_to_row.h"
#include "shared/record_codes.h"

namespace dispatch {
namespace {

int32_t run(PCC* pcc, HWND owner, DbmsBlock* block, unsigned file, bool render, LayerCall call) {
  std::optional<tables::Connection> connection = tables::connection_of(pcc, block);
  if (!connection) {
    // The block may be null on this path, so Status is written only when there is one; the caller
    // gets the code either way.
    if (block) block->Status = rec::B_INVALID_OPERATION;
    return rec::B_INVALID_OPERATION;
  }
  // Both callers go to the layer as B_INSERT, the read of answers included. The mask keeps the low
  // 8 bits of the file, so 257 becomes 1.
  Request r{pcc, owner, rec::B_INSERT, rec::B_INSERT, file & 0xFF, 0, 0, *connection};
  // Rendering must succeed before the layer is called; otherwise nothing is sent.
  if (render && !tables::render_record(r.connection, r.function_no, r.file, tables::kRenderInsert))
    return set_status(r, rec::B_DATA_BUFFER_ERROR);
  return run_layer(r, call);
}

}  // namespace

int32_t insert_unawaited(PCC* pcc, HWND owner, DbmsBlock* block, unsigned file) {
  return run(pcc, owner, block, file, true, DBMS_INSERT_UNAWAITED);
}

int32_t read_unawaited(PCC* pcc, HWND owner, DbmsBlock* block) {
  return run(pcc, owner, block, 0, false, DBMS_READ_UNAWAITED);
}

}  // namespace dispatch
