// Device modes: the platform's device-mode record (its public part, then
// the driver's private part) as the printers of this layer fill it, and
// the paper sizes it names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/types.h"

namespace platform::print {

// Field-mask bits and paper numbers the suite sets.
enum : DWORD {
  DM_ORIENTATION = 0x1,
  DM_PAPERSIZE = 0x2,
  DM_PAPERLENGTH = 0x4,
  DM_PAPERWIDTH = 0x8,
  DM_COPIES = 0x100,
  DM_PRINTQUALITY = 0x400,
  DM_YRESOLUTION = 0x2000
};
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2 };
enum : short {
  DMPAPER_LETTER = 1,
  DMPAPER_LEGAL = 5,
  DMPAPER_A3 = 8,
  DMPAPER_A4 = 9,
  DMPAPER_A5 = 11,
  DMPAPER_B4 = 12,
  DMPAPER_B5 = 13,
  DMPAPER_JAPANESE_POSTCARD = 43,
  DMPAPER_A6 = 70,
  DMPAPER_JENV_CHOU3 = 73,
  DMPAPER_USER = 256
};

#pragma pack(push, 1)
struct DevMode {
  char dmDeviceName[32];  // Shift-JIS, NUL-terminated
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;         // of this public part
  WORD dmDriverExtra;  // bytes of the driver's part that follows
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  char dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
static_assert(sizeof(DevMode) == 124);

// The private part of this layer's printers.
struct DevModeDriverPart {
  char signature[4];  // "YPRN"
  int32_t reserved;
};

// A whole device mode of this layer's printers.
struct PrinterDevMode {
  DevMode pub;
  DevModeDriverPart driver;
};
#pragma pack(pop)
static_assert(sizeof(PrinterDevMode) == 132);

// The driver's defaults for a printer: A4 portrait, one copy, 300 dpi.
PrinterDevMode default_dev_mode(const std::string& device);

// The paper a device mode asks for: its width and length, portrait, in
// tenths of a millimetre, and the media name CUPS knows it by (for a
// user size "Custom.<width>x<length>mm"). The user size when the mask has both user fields and
// they are positive (or the size is DMPAPER_USER), else the named size
// (DMPAPER_USER without measures, 0 by 0: the default A4); nullopt for a
// size this layer does not know and for DMPAPER_USER with both user
// fields and a measure that is negative, or 0 beside one that is not.
struct PaperExtent {
  int width;
  int length;
};
struct Paper {
  PaperExtent extent;
  std::string media;
};
std::optional<Paper> paper_of(const DevMode& mode);

}  // namespace platform::print
