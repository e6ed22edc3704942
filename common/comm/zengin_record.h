// The caller's transfer table of the bank-transfer files: rows of 260
// bytes, row 0 unused, rows 1 to the row count in use. Programs outside the
// suite lay their tables out to match, so every offset is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ZenginTransferRow {
  uint32_t TransferDate;  // YYYYMMDD
  uint16_t RequesterBank;
  uint16_t RequesterBranch;
  uint32_t CustomerCode;  // up to 6 digits
  char Marker[5];         // "小計" marks a row to transfer
  double RequesterCode;   // whole number of up to 10 digits
  char RequesterName[41];
  char RequesterBankName[16];
  char RequesterBranchName[16];
  uint8_t RequesterDepositKind;
  uint32_t RequesterAccount;
  uint16_t PayeeBank;
  char PayeeBankName[16];
  uint16_t PayeeBranch;
  char PayeeBranchName[16];
  uint8_t PayeeDepositKind;
  uint32_t PayeeAccount;
  char PayeeName[31];
  double Amount;  // yen, whole number
  uint8_t NewCode;
  uint8_t ResultCode;
  double SecondAmount;
  char Note[37];
  uint8_t Unused[30];
};
#pragma pack(pop)

static_assert(sizeof(ZenginTransferRow) == 260);
static_assert(offsetof(ZenginTransferRow, Marker) == 12);
static_assert(offsetof(ZenginTransferRow, RequesterCode) == 17);
static_assert(offsetof(ZenginTransferRow, RequesterName) == 25);
static_assert(offsetof(ZenginTransferRow, RequesterBankName) == 66);
static_assert(offsetof(ZenginTransferRow, RequesterBranchName) == 82);
static_assert(offsetof(ZenginTransferRow, RequesterDepositKind) == 98);
static_assert(offsetof(ZenginTransferRow, RequesterAccount) == 99);
static_assert(offsetof(ZenginTransferRow, PayeeBank) == 103);
static_assert(offsetof(ZenginTransferRow, PayeeBankName) == 105);
static_assert(offsetof(ZenginTransferRow, PayeeBranch) == 121);
static_assert(offsetof(ZenginTransferRow, PayeeBranchName) == 123);
static_assert(offsetof(ZenginTransferRow, PayeeDepositKind) == 139);
static_assert(offsetof(ZenginTransferRow, PayeeAccount) == 140);
static_assert(offsetof(ZenginTransferRow, PayeeName) == 144);
static_assert(offsetof(ZenginTransferRow, Amount) == 175);
static_assert(offsetof(ZenginTransferRow, NewCode) == 183);
static_assert(offsetof(ZenginTransferRow, ResultCode) == 184);
static_assert(offsetof(ZenginTransferRow, SecondAmount) == 185);
static_assert(offsetof(ZenginTransferRow, Note) == 193);
static_assert(offsetof(ZenginTransferRow, Unused) == 230);
