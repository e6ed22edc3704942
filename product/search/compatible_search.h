// The compatible part-number search: every compatible number that the
// compatible table f050 records for one part number, searched on both of
// its sides and merged into the work area's result list. Runs on
// connection 1 (Dbms1, RecordArea1) through the record dispatcher.
#pragma once
#include <cstdint>

#include "shared/work_area.h"

namespace search {

// Results of compatible_search (CompatibleSearch's results).
enum : uint8_t {
  kSearchDone = 0,
  kSearchNoTransaction = 1,    // a pass could not begin its transaction
  kSearchStatementFailed = 2,  // a cursor statement failed; the list holds what was found
};

// Connection 1 must be open; the list's input is filled. The list is never
// cleared: results are appended after the rows already there, up to the
// list's 500 rows. WorkBuf, MsgBuf, Dbms1's SqlBuffer and the f050 image of
// RecordArea1 are overwritten.
uint8_t compatible_search(PCC& pcc);

}  // namespace search
