// The application work area PCC: one packed record that a program allocates
// once, the product library fills and both libraries read through pointers
// to its parts. Members keep their stored order and widths; each native
// pointer (in the print context, the control blocks and the four links
// here) is 4 bytes wider than in the 32-bit layout the offsets below name.
//
// A few members have two names: the set-up code names them after what it
// writes, the main program after what it uses them for. Each pair shares
// one place (an anonymous union of one type).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gdi/types.h"
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/dbms_block.h"
#include "shared/host_port_record.h"
#include "shared/iocs_block.h"
#include "shared/print_context.h"
#include "shared/record_area.h"

inline constexpr std::size_t kWorkBufferSize = 163840;  // MsgCaption, MsgBuf, WorkBuf
inline constexpr std::size_t kDrawingSlots = 28;        // room per brush and pen set
inline constexpr std::size_t kPaletteColours = 17;      // slots 0-16 of each set are used
inline constexpr std::size_t kColorTableSize = 21;
// The keyed-file block's member is wider than the block: room behind it.
inline constexpr std::size_t kIocsRoom = 1267882 - 1265682;

#pragma pack(push, 1)
// clang-format off
struct PCC {
  PrintContext Print;
  uint8_t Reserved01[2069];
  uint8_t Reserved02[2];
  union { uint16_t CharSpaceX; uint16_t CharSpacing; };
  union { uint16_t CharSpaceY; uint16_t LineSpacing; };
  union { uint16_t CharPitchX; uint16_t CellWidth; };
  union { uint16_t CharPitchY; uint16_t CellHeight; };
  union { platform::gdi::TextMetric TextMetric; platform::gdi::TextMetric CellMetric; };
  uint16_t CharMetricFlag;
  uint32_t ShortInterval;      // ms
  uint32_t KeepAliveInterval;  // ms
  uint32_t TimerId;
  uint8_t Reserved03[81];
  uint16_t ReturnActFlag;
  uint8_t Reserved04[1];
  uint8_t Reserved05[67];
  HCURSOR SavedCursor;
  HCURSOR WaitCursor;
  char Blank10[11];
  char Blank20[21];
  uint16_t ColorIndex[19];
  union { HFONT TextFont; HFONT PrintFont; };
  HBRUSH Brush[kDrawingSlots];
  HPEN SolidPen[kDrawingSlots];
  HPEN DotPen[kDrawingSlots];
  HPEN DashDotPen[kDrawingSlots];
  uint8_t Reserved06[4];
  uint8_t Palette[255];
  COLORREF ColorTable[kColorTableSize];
  char Title[255];
  char HelpPath[102];
  uint32_t ProgramNo;
  char IniPath[51];
  char DataDir[51];  // the data folder without its trailing backslash
  char MsgCaption[kWorkBufferSize];
  char MsgBuf[kWorkBufferSize];
  char WorkBuf[kWorkBufferSize];
  char CaptionBuf[255];
  uint8_t Reserved07[60];
  TmRecord TodayTm;
  DateRecord DateRec;
  char ProductCode[7];
  char ProgramNoText[5];
  char ComputerName[100];
  uint32_t ComputerNameSize;
  union { char AccessLogText07[3233]; char AccessLogUser[3233]; };
  union { char AccessLogText10[1764]; char AccessLogPlace[1764]; };
  char AssociationName[21];
  char FixedDrive;
  char RemovableDrive;
  char DataFolder[51];  // ends in a backslash
  uint8_t ConfigMark;
  uint8_t TerminalNo;
  HWND CallerWnd;
  uint8_t ProcessSelect;
  uint16_t ReturnMsg;
  uint16_t ReturnWParam;
  uint8_t Reserved08[210691];
  IocsBlock* lpIocs;
  IocsBlock Iocs;
  uint8_t IocsRoom[kIocsRoom];
  RecordArea RecordArea1;
  RecordArea RecordArea2;
  RecordArea RecordArea3;
  DbmsBlock* lpDbms1;
  DbmsBlock Dbms1;
  DbmsBlock* lpDbms2;
  DbmsBlock Dbms2;
  DbmsBlock* lpDbms3;
  DbmsBlock Dbms3;
  HostPortRecord HostPort1;
  HostPortRecord HostPort2;
  HostPortRecord HostPort3;
};
// clang-format on
#pragma pack(pop)

namespace work_area_layout {
// Native pointers inside each part, counted as the parts' own headers count them.
inline constexpr std::size_t kPrintPointers = 4;
inline constexpr std::size_t kIocsPointers = 7154;
inline constexpr std::size_t kDbmsPointers = 510;
// The 32-bit offset of a member plus 4 bytes per native pointer in front of it.
constexpr std::size_t at(std::size_t offset32, std::size_t pointers_before) { return offset32 + 4 * pointers_before; }
inline constexpr std::size_t kBeforeIocs = kPrintPointers + 1;
inline constexpr std::size_t kBeforeAreas = kBeforeIocs + kIocsPointers;
inline constexpr std::size_t kBeforeDbms1 = kBeforeAreas + 1;
inline constexpr std::size_t kBeforeDbms2 = kBeforeDbms1 + kDbmsPointers + 1;
inline constexpr std::size_t kBeforeDbms3 = kBeforeDbms2 + kDbmsPointers + 1;
inline constexpr std::size_t kAll = kBeforeDbms3 + kDbmsPointers;
}  // namespace work_area_layout

static_assert(sizeof(IocsBlock) + kIocsRoom == work_area_layout::at(1267882, work_area_layout::kIocsPointers));
static_assert(offsetof(PCC, Print) == 0);
static_assert(offsetof(PCC, Reserved01) == work_area_layout::at(1359, 4));
static_assert(offsetof(PCC, CharSpaceX) == work_area_layout::at(3430, 4));
static_assert(offsetof(PCC, CharSpacing) == offsetof(PCC, CharSpaceX));
static_assert(offsetof(PCC, CharPitchY) == work_area_layout::at(3436, 4));
static_assert(offsetof(PCC, TextMetric) == work_area_layout::at(3438, 4));
static_assert(offsetof(PCC, CharMetricFlag) == work_area_layout::at(3494, 4));
static_assert(offsetof(PCC, ShortInterval) == work_area_layout::at(3496, 4));
static_assert(offsetof(PCC, TimerId) == work_area_layout::at(3504, 4));
static_assert(offsetof(PCC, ReturnActFlag) == work_area_layout::at(3589, 4));
static_assert(offsetof(PCC, SavedCursor) == work_area_layout::at(3659, 4));
static_assert(offsetof(PCC, WaitCursor) == work_area_layout::at(3663, 4));
static_assert(offsetof(PCC, Blank10) == work_area_layout::at(3667, 4));
static_assert(offsetof(PCC, ColorIndex) == work_area_layout::at(3699, 4));
static_assert(offsetof(PCC, TextFont) == work_area_layout::at(3737, 4));
static_assert(offsetof(PCC, Brush) == work_area_layout::at(3741, 4));
static_assert(offsetof(PCC, DashDotPen) == work_area_layout::at(4077, 4));
static_assert(offsetof(PCC, Palette) == work_area_layout::at(4193, 4));
static_assert(offsetof(PCC, ColorTable) == work_area_layout::at(4448, 4));
static_assert(offsetof(PCC, Title) == work_area_layout::at(4532, 4));
static_assert(offsetof(PCC, HelpPath) == work_area_layout::at(4787, 4));
static_assert(offsetof(PCC, ProgramNo) == work_area_layout::at(4889, 4));
static_assert(offsetof(PCC, IniPath) == work_area_layout::at(4893, 4));
static_assert(offsetof(PCC, DataDir) == work_area_layout::at(4944, 4));
static_assert(offsetof(PCC, MsgCaption) == work_area_layout::at(4995, 4));
static_assert(offsetof(PCC, MsgBuf) == work_area_layout::at(168835, 4));
static_assert(offsetof(PCC, WorkBuf) == work_area_layout::at(332675, 4));
static_assert(offsetof(PCC, CaptionBuf) == work_area_layout::at(496515, 4));
static_assert(offsetof(PCC, TodayTm) == work_area_layout::at(496830, 4));
static_assert(offsetof(PCC, DateRec) == work_area_layout::at(496866, 4));
static_assert(offsetof(PCC, ProductCode) == work_area_layout::at(496949, 4));
static_assert(offsetof(PCC, ProgramNoText) == work_area_layout::at(496956, 4));
static_assert(offsetof(PCC, ComputerName) == work_area_layout::at(496961, 4));
static_assert(offsetof(PCC, ComputerNameSize) == work_area_layout::at(497061, 4));
static_assert(offsetof(PCC, AccessLogText07) == work_area_layout::at(497065, 4));
static_assert(offsetof(PCC, AccessLogText10) == work_area_layout::at(500298, 4));
static_assert(offsetof(PCC, AssociationName) == work_area_layout::at(502062, 4));
static_assert(offsetof(PCC, FixedDrive) == work_area_layout::at(502083, 4));
static_assert(offsetof(PCC, DataFolder) == work_area_layout::at(502085, 4));
static_assert(offsetof(PCC, ConfigMark) == work_area_layout::at(502136, 4));
static_assert(offsetof(PCC, TerminalNo) == work_area_layout::at(502137, 4));
static_assert(offsetof(PCC, CallerWnd) == work_area_layout::at(502138, 4));
static_assert(offsetof(PCC, ProcessSelect) == work_area_layout::at(502142, 4));
static_assert(offsetof(PCC, ReturnWParam) == work_area_layout::at(502145, 4));
static_assert(offsetof(PCC, Reserved08) == work_area_layout::at(502147, 4));
static_assert(offsetof(PCC, lpIocs) == work_area_layout::at(712838, 4));
static_assert(offsetof(PCC, Iocs) == work_area_layout::at(712842, work_area_layout::kBeforeIocs));
static_assert(offsetof(PCC, RecordArea1) == work_area_layout::at(1980724, work_area_layout::kBeforeAreas));
static_assert(offsetof(PCC, RecordArea2) == work_area_layout::at(2264962, work_area_layout::kBeforeAreas));
static_assert(offsetof(PCC, RecordArea3) == work_area_layout::at(2549200, work_area_layout::kBeforeAreas));
static_assert(offsetof(PCC, lpDbms1) == work_area_layout::at(2833438, work_area_layout::kBeforeAreas));
static_assert(offsetof(PCC, Dbms1) == work_area_layout::at(2833442, work_area_layout::kBeforeDbms1));
static_assert(offsetof(PCC, lpDbms2) == work_area_layout::at(3080907, work_area_layout::kBeforeDbms1 + 510));
static_assert(offsetof(PCC, Dbms2) == work_area_layout::at(3080911, work_area_layout::kBeforeDbms2));
static_assert(offsetof(PCC, lpDbms3) == work_area_layout::at(3328376, work_area_layout::kBeforeDbms2 + 510));
static_assert(offsetof(PCC, Dbms3) == work_area_layout::at(3328380, work_area_layout::kBeforeDbms3));
static_assert(offsetof(PCC, HostPort1) == work_area_layout::at(3575845, work_area_layout::kAll));
static_assert(offsetof(PCC, HostPort3) == work_area_layout::at(3576923, work_area_layout::kAll));
static_assert(sizeof(PCC) == work_area_layout::at(3577462, work_area_layout::kAll));

// A zero-filled work area (members no module writes read as zero and
// empty), or null when there is no memory. Free it with free_work_area.
PCC* allocate_work_area();
void free_work_area(PCC* pcc);
