// The record dispatcher as the search code calls it: connection 1 of a
// work area, no owner window, and the numbered operations it uses.
#pragma once
#include <cstdint>

#include "product/tables/dispatch/dbms_export.h"
#include "shared/work_area.h"

namespace search {

// Kept results and cursors (FileNo picks the slot): the caller's SELECT
// in key order (extra 1 ascending, 2 descending) kept, row `extra` of it
// into the record, the kept result released.
inline constexpr int32_t kKeepResult = 31;
inline constexpr int32_t kKeptRow = 32;
inline constexpr int32_t kReleaseResult = 33;
inline constexpr int32_t kDeclareCursor = 34;
inline constexpr int32_t kFetchCursor = 35;
inline constexpr int32_t kCloseCursor = 39;
// The caller's statement in SqlBuffer; row 0 of its result comes back.
inline constexpr int32_t kRunStatement = 40;
// COPY ... FROM STDIN: start, one record image per line, end of data, end.
inline constexpr int32_t kCopyIn = 46;
inline constexpr int32_t kCopyLine = 47;
inline constexpr int32_t kCopyEnd = 48;
inline constexpr int32_t kCopyDone = 49;

inline int32_t dbms1(PCC& pcc, int32_t function_no, int32_t file_no = 0, int32_t key_no = 0, int32_t extra = 0) {
  return DBMS(&pcc, 0, &pcc.Dbms1, function_no, file_no, key_no, extra);
}

}  // namespace search
