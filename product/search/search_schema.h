// The product's tables on connection 1 together with the stored function
// of the parts-data bridge: what a fresh database needs before the first
// search.
#pragma once
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace search {

// Whether the table of `file` (1-14) exists where connection 1 looks for
// it (its search path); a question that never fails on the server.
bool table_exists(PCC& pcc, HWND owner, unsigned file);

// Creates each of the fourteen tables that the connection's database does
// not have yet (through the dispatcher's B_CREATE), then creates or
// replaces p771_pg_compatiblesearchtovx. Connection 1 must be open. False
// when a creation failed (the layer has reported it).
bool create_missing_tables(PCC& pcc, HWND owner);

}  // namespace search
