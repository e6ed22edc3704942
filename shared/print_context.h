// The print context: the head of the work area, shared by every print call.
// Packed, little-endian, in the order and widths the work area fixes. The
// settings part ends with PrintMode; the device contexts and the document
// and page state follow.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

#pragma pack(push, 1)

// A count byte and room for at most N-1 control bytes; readers send exactly
// `count` bytes.
template <std::size_t N>
struct ControlString {
  uint8_t count;
  uint8_t bytes[N - 1];
};

// The framework's device-context object: the output DC and the attribute DC.
// The original's object also carried its class pointer; here that word is
// plain room so the record keeps its width.
struct DeviceContextObject {
  HDC hDC;
  HDC hAttribDC;
  BOOL bPrinting;
  uint32_t reserved;
};
static_assert(sizeof(DeviceContextObject) == 16);

// The print job's document information; the three text pointers are native.
struct DocumentInfo {
  int32_t cbSize;
  const char* lpszDocName;
  const char* lpszOutput;
  const char* lpszDatatype;
  DWORD fwType;
};
static_assert(sizeof(DocumentInfo) == 20 + 3 * 4);

struct PrinterCodes {
  ControlString<2> CodeFormFeed;
  ControlString<3> CodeNewLine;
  ControlString<3> CodeReturn;
  ControlString<3> CodeLineFeed;
  ControlString<21> CodeCharMode1;
  ControlString<21> CodeCharMode2;
  ControlString<21> CodeCharMode3;
  ControlString<21> CodeCharMode4;
  ControlString<7> CodeLineSpacing1;
  ControlString<7> CodeLineSpacing2;
  ControlString<7> CodeLineSpacing3;
  ControlString<7> CodeLineSpacing4;
  ControlString<7> CodeLineSpacing5;
  ControlString<7> CodeLineSpacing6;
  ControlString<7> CodeLineSpacing7;
  ControlString<7> CodePageLength;
  ControlString<5> CodePaperFeed;
  ControlString<5> CodeAux1;
  ControlString<2> CodeBackSpace;
  ControlString<7> CodeBoldOn;
  ControlString<7> CodeBoldOff;
  ControlString<7> CodeUnderlineOn;
  ControlString<7> CodeUnderlineOff;
  ControlString<4> CodeAux2;
  ControlString<4> CodeAux3;
  ControlString<7> CodeAux4;
  ControlString<7> CodeAux5;
  ControlString<9> CodeAux6;
  ControlString<7> CodeAux7;
};
static_assert(sizeof(PrinterCodes) == 229);

struct PrintContext {
  char PrinterName[254];
  uint8_t reserved1;
  uint8_t PaperKind;  // 1 control codes, 2 drawing
  char FaceName[31];
  uint8_t reserved2;
  uint8_t PrinterType;  // 1 "５５７７", 2 "ＥＳＣＰ", 3 "ＦＭ", 4 "２０１ＰＬ"
  ControlString<6> CodeInit;
  uint8_t KanjiSw;
  ControlString<3> KanjiCode;
  uint8_t reserved3[18];
  uint8_t CharMode;
  PrinterCodes Codes;
  int32_t GaijiCell[2];  // width, height
  uint8_t reserved4[4];
  float ColPitch;
  int32_t LeftOffset;
  uint8_t reserved5[4];
  int32_t TopOffset;
  uint8_t reserved6[4];
  int32_t TopAdjust;
  int32_t CurrentCol;
  float LinePitch;
  uint8_t reserved7[4];
  HGLOBAL DevModeHandle;
  void* DevModePtr;
  uint8_t reserved8[136];
  HDC PrinterHdc;
  uint8_t reserved9[4];
  int32_t OutputFile;
  uint8_t PrintMode;  // last byte of the settings part
  DeviceContextObject cDC1;  // printer
  DeviceContextObject cDC2;  // preview
  DocumentInfo DocInfo;
  char DocName[256];
  char OutputPort[260];
  uint16_t Orientation;
  uint32_t PaperSize;
  float PaperLength;
  float PaperWidth;
  uint8_t reserved10[8];
  uint32_t CurrentPage;
  uint8_t reserved11[4];
  uint32_t CurrentLine;
  uint8_t reserved12[4];
  uint8_t OutputChoice;  // 1 print directly, 2 preview
};

#pragma pack(pop)

// One native pointer in the settings part (DevModePtr) and three in DocInfo
// each take 4 bytes more than on the original 32-bit platform.
inline constexpr std::size_t kPrintSettingsSize = 752 + 4;
static_assert(offsetof(PrintContext, PrinterType) == 288);
static_assert(offsetof(PrintContext, CodeInit) == 289);
static_assert(offsetof(PrintContext, CharMode) == 317);
static_assert(offsetof(PrintContext, Codes) == 318);
static_assert(offsetof(PrintContext, GaijiCell) == 547);
static_assert(offsetof(PrintContext, DevModeHandle) == 595);
static_assert(offsetof(PrintContext, DevModePtr) == 599);
static_assert(offsetof(PrintContext, PrintMode) == kPrintSettingsSize - 1);
static_assert(offsetof(PrintContext, cDC1) == kPrintSettingsSize);
static_assert(sizeof(PrintContext) == 1359 + 4 * 4);
