// One database connection as the table code sees it: its control block and
// the record area that belongs to it in the same work area.
#pragma once
#include <optional>

#include "shared/dbms_block.h"
#include "shared/record_area.h"

struct PCC;

namespace tables {

struct Connection {
  DbmsBlock* block;
  RecordArea* area;
  // The work area whose message buffer and caption take the table code's
  // own reports; none for a block outside a work area.
  PCC* work = nullptr;
};

// The record area of `block` in the work area `pcc`: Dbms1 owns RecordArea1,
// Dbms2 RecordArea2, Dbms3 RecordArea3. None when `block` is not one of the
// work area's three blocks.
std::optional<Connection> connection_of(void* pcc, DbmsBlock* block);

}  // namespace tables
