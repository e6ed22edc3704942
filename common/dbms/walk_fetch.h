// Internal to the suite, not among the library's documented exports: the
// product library's own cursor walks (a table into a keyed file, the
// compatible search, the parts-data bridge) reach the record layer through
// this one entry point.
#pragma once
#include "common/dbms/dbms_exports.h"

// DBMS_QUERY_FETCH, the same statements sent, except that a failed FETCH
// ends nothing: its message is shown (ShowMessage 1), the connection is
// dropped as there, and the status comes back for the walk's caller to
// answer for.
YORB_EXPORT int32_t DBMS_WALK_FETCH(YORB_DBMS_ARGS, uint32_t BatchSize);
