// The compatible-search exchange record of the external parts-data system in
// memory: the request header and 500 answer rows. Callers outside the
// product library fill and read it through ComRecToComMem and
// ComMemToComRec. Every text holds its file field's width plus a NUL.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kTovxRows = 500;

#pragma pack(push, 1)
struct TovxRow {
  uint8_t RowKind;
  uint16_t RowCode;
  char RowNumber[27];
  uint32_t RowF08011;
  char RowF08012[20];
  char RowF08013[11];
  char RowF08014[4][51];
  char RowF08015[29];
};

struct TovxRecord {
  uint16_t HeaderNo;
  char HeaderText[13];
  uint32_t RequestId;
  uint8_t RequestKind;
  uint16_t RequestCode;
  char RequestNumber[27];
  uint16_t HeaderF08006;
  uint16_t HeaderF08007;
  TovxRow Row[kTovxRows];
};
#pragma pack(pop)

static_assert(sizeof(TovxRow) == 298);
static_assert(offsetof(TovxRow, RowNumber) == 3);
static_assert(offsetof(TovxRow, RowF08011) == 30);
static_assert(offsetof(TovxRow, RowF08012) == 34);
static_assert(offsetof(TovxRow, RowF08013) == 54);
static_assert(offsetof(TovxRow, RowF08014) == 65);
static_assert(offsetof(TovxRow, RowF08015) == 269);
static_assert(offsetof(TovxRecord, HeaderText) == 2);
static_assert(offsetof(TovxRecord, RequestId) == 15);
static_assert(offsetof(TovxRecord, RequestKind) == 19);
static_assert(offsetof(TovxRecord, RequestCode) == 20);
static_assert(offsetof(TovxRecord, RequestNumber) == 22);
static_assert(offsetof(TovxRecord, HeaderF08006) == 49);
static_assert(offsetof(TovxRecord, HeaderF08007) == 51);
static_assert(offsetof(TovxRecord, Row) == 53);
static_assert(sizeof(TovxRecord) == 53 + 298 * kTovxRows);
