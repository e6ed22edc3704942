// R77140's sorts and binary searches over the callers' arrays of fixed-size
// records. Each array starts with a head record that is never moved (the
// searches take it as their key); `count` records follow it. Keys lie at
// fixed byte offsets, unaligned, little-endian. The first two arguments
// stand where the library's exports take the work area and the owner
// window and are not used.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Head 388 bytes, records of 384; mode 1 ranks every pair equal (the order
// is kept); other modes do nothing.
YORB_EXPORT void SortT050(PCC* lpPCC, HWND owner, void* array, uint16_t count, uint8_t mode);
// Records of 256: mode 1 by the u32 at 2; mode 2 by the u16 at 0, then the
// u32 at 2; both ascending.
YORB_EXPORT void SortAmt(PCC* lpPCC, HWND owner, void* array, uint16_t count, uint8_t mode);
// Records of 512: mode 1 by the calculation total descending; modes 2 and
// 3 rank every pair equal (the order is kept).
YORB_EXPORT void SortCal(PCC* lpPCC, HWND owner, void* array, uint16_t count, uint8_t mode);
// Records of 256: mode 1 by the u32 at 0, then the u32 at 4, ascending;
// mode 2 by the double at 220 descending, the u32 at 0 ascending, the u8 at
// 228 descending, the double at 204 descending.
YORB_EXPORT void SortDimStatistics(PCC* lpPCC, HWND owner, void* array, uint16_t count, uint8_t mode);
// A record matching the head on the u16 at 0 and the u32 at 2 (records in
// SortAmt mode 2 order), or null.
YORB_EXPORT void* SearchDimAmt(PCC* lpPCC, HWND owner, void* array, uint16_t count);
// A record matching the head on the u32 at 0 and the u32 at 4 (records in
// SortDimStatistics mode 1 order), or null.
YORB_EXPORT void* SearchDimStatistics(PCC* lpPCC, HWND owner, void* array, uint16_t count);

namespace search {
// The calculation total of a SortCal record (exposed for tests).
double calculation_total(const uint8_t* record);
}  // namespace search
