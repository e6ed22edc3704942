// The record dispatcher as the search code calls it: connection 1 of a
// work area, no owner window.
#pragma once
#include <cstdint>

#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"
#include "shared/work_area.h"

namespace search {

inline int32_t dbms1(PCC& pcc, int32_t function_no, int32_t file_no = 0, int32_t key_no = 0, int32_t extra = 0) {
  return DBMS(&pcc, 0, &pcc.Dbms1, function_no, file_no, key_no, extra);
}

}  // namespace search
