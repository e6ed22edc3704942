// The keyed-file control block of a work area: the one block that the
// product's record dispatcher and the common library's keyed-file record
// layer share. R77140 fills the paths, file specifications, extended batch
// sizes and record/key pointers; YORB32 owns everything else.
//
// Every per-file array has 550 slots for FileNo 1 to 550: FileNo n is slot
// n - 1 (iocs_slot). Key pointers and lengths are per file and key 1 to 10
// (key k is index k - 1).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

inline constexpr int kIocsFileSlots = 550;
inline constexpr int kIocsKeysPerFile = 10;
inline constexpr size_t kIocsFileSpecSize = 880;
inline constexpr size_t kIocsStatSize = 880;
inline constexpr size_t kIocsPosBlockSize = 128;
inline constexpr size_t kIocsDataBufferSize = 2049;
inline constexpr size_t kIocsKeyWorkSize = 65;
inline constexpr size_t kIocsFilePathSize = 260;
inline constexpr size_t kIocsExtendedBlockSize = 262144;

#pragma pack(push, 1)
struct IocsBlock {
  uint8_t NetCheckDrive;  // 0: no network check
  char PathText[255];     // option string, then the path of the file in hand
  int16_t Status;
  uint8_t FileSpec[kIocsFileSlots][kIocsFileSpecSize];  // create layout
  uint8_t StatBuf[kIocsFileSlots][kIocsStatSize];       // stat layout
  uint8_t PosBlock[kIocsFileSlots][kIocsPosBlockSize];
  void* lpPosBlock;
  uint8_t DataBuffer[kIocsDataBufferSize];
  void* lpData;
  HGLOBAL hBDataBuf[kIocsFileSlots];
  HGLOBAL hIDataBuf[kIocsFileSlots];
  uint8_t* lpBDataBuf[kIocsFileSlots];  // extended-read buffer of an open file
  uint8_t* lpIDataBuf[kIocsFileSlots];  // copy of the last extended descriptor
  uint16_t CachedCount[kIocsFileSlots];
  uint16_t ExtendedCount[kIocsFileSlots];
  uint32_t DataLength;
  uint32_t* lpDataLength;
  uint8_t KeyWork[kIocsFileSlots][kIocsKeyWorkSize];
  void* lpKey;
  int8_t KeyNumber;
  uint32_t Position;
  char FilePath[kIocsFileSlots][kIocsFilePathSize];
  uint8_t* RecordPtr[kIocsFileSlots];
  uint8_t* KeyPtr[kIocsFileSlots][kIocsKeysPerFile];
  uint16_t KeyLength[kIocsFileSlots][kIocsKeysPerFile];
};
#pragma pack(pop)

// The slot of FileNo n (1 to 550).
constexpr int iocs_slot(int file_no) { return file_no - 1; }

namespace iocs_layout {
// Offsets of the 32-bit layout; every native pointer before a member moves
// it by 4 bytes on this build.
constexpr size_t at(size_t offset32, size_t pointers_before) { return offset32 + 4 * pointers_before; }
}  // namespace iocs_layout

static_assert(offsetof(IocsBlock, NetCheckDrive) == 0);
static_assert(offsetof(IocsBlock, PathText) == 1);
static_assert(offsetof(IocsBlock, Status) == 256);
static_assert(offsetof(IocsBlock, FileSpec) == 258);
static_assert(offsetof(IocsBlock, StatBuf) == 484258);
static_assert(offsetof(IocsBlock, PosBlock) == 968258);
static_assert(offsetof(IocsBlock, lpPosBlock) == 1038658);
static_assert(offsetof(IocsBlock, DataBuffer) == iocs_layout::at(1038662, 1));
static_assert(offsetof(IocsBlock, lpData) == iocs_layout::at(1040711, 1));
static_assert(offsetof(IocsBlock, hBDataBuf) == iocs_layout::at(1040715, 2));
static_assert(offsetof(IocsBlock, hIDataBuf) == iocs_layout::at(1042915, 2));
static_assert(offsetof(IocsBlock, lpBDataBuf) == iocs_layout::at(1045115, 2));
static_assert(offsetof(IocsBlock, lpIDataBuf) == iocs_layout::at(1047315, 552));
static_assert(offsetof(IocsBlock, CachedCount) == iocs_layout::at(1049515, 1102));
static_assert(offsetof(IocsBlock, ExtendedCount) == iocs_layout::at(1050615, 1102));
static_assert(offsetof(IocsBlock, DataLength) == iocs_layout::at(1051715, 1102));
static_assert(offsetof(IocsBlock, lpDataLength) == iocs_layout::at(1051719, 1102));
static_assert(offsetof(IocsBlock, KeyWork) == iocs_layout::at(1051723, 1103));
static_assert(offsetof(IocsBlock, lpKey) == iocs_layout::at(1087473, 1103));
static_assert(offsetof(IocsBlock, KeyNumber) == iocs_layout::at(1087477, 1104));
static_assert(offsetof(IocsBlock, Position) == iocs_layout::at(1087478, 1104));
static_assert(offsetof(IocsBlock, FilePath) == iocs_layout::at(1087482, 1104));
static_assert(offsetof(IocsBlock, RecordPtr) == iocs_layout::at(1230482, 1104));
static_assert(offsetof(IocsBlock, KeyPtr) == iocs_layout::at(1232682, 1654));
static_assert(offsetof(IocsBlock, KeyLength) == iocs_layout::at(1254682, 7154));
// 1,265,682 bytes in the 32-bit layout, with 7,154 native pointers.
static_assert(sizeof(IocsBlock) == iocs_layout::at(1265682, 7154));
