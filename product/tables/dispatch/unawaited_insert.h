// Inserts of the database road whose answers are read in batches: for a
// caller that fills a whole table in one transaction and has no use for a
// per-record answer (a duplicate shows at the next batch end, not at once).
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace dispatch {

// The record image of `file` as an INSERT, sent without waiting; returns
// the block's Status (0 once sent, or the status of a failure among the
// batch whose answers this call read).
int32_t insert_unawaited(PCC* pcc, HWND owner, DbmsBlock* block, unsigned file);

// Reads the answers still outstanding; the first failure's status, else 0.
int32_t read_unawaited(PCC* pcc, HWND owner, DbmsBlock* block);

}  // namespace dispatch
