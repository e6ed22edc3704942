// Default device modes and paper sizes.
#include "platform/print/dev_mode.h"

#include <cstring>

namespace platform::print {
namespace {

struct NamedPaper {
  short size;
  PaperExtent extent;
};

constexpr NamedPaper kPapers[] = {
    {DMPAPER_LETTER, {2159, 2794}}, {DMPAPER_LEGAL, {2159, 3556}},
    {DMPAPER_A3, {2970, 4200}},     {DMPAPER_A4, {2100, 2970}},
    {DMPAPER_A5, {1480, 2100}},     {DMPAPER_B4, {2570, 3640}},
    {DMPAPER_B5, {1820, 2570}},     {DMPAPER_JAPANESE_POSTCARD, {1000, 1480}},
    {DMPAPER_A6, {1050, 1480}},     {DMPAPER_JENV_CHOU3, {1200, 2350}},
};

}  // namespace

PrinterDevMode default_dev_mode(const std::string& device) {
  PrinterDevMode m{};
  // The name is cut to the field, never inside a double-byte character.
  size_t n = 0;
  while (n < device.size()) {
    auto c = static_cast<unsigned char>(device[n]);
    size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (n + len > sizeof m.pub.dmDeviceName - 1) break;
    n += len;
  }
  std::memcpy(m.pub.dmDeviceName, device.data(), n);
  m.pub.dmSpecVersion = 0x0320;
  m.pub.dmDriverVersion = 0x0100;
  m.pub.dmSize = sizeof(DevMode);
  m.pub.dmDriverExtra = sizeof(DevModeDriverPart);
  m.pub.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
  m.pub.dmOrientation = DMORIENT_PORTRAIT;
  m.pub.dmPaperSize = DMPAPER_A4;
  m.pub.dmPaperLength = 2970;
  m.pub.dmPaperWidth = 2100;
  m.pub.dmScale = 100;
  m.pub.dmCopies = 1;
  m.pub.dmPrintQuality = 300;
  m.pub.dmYResolution = 300;
  std::memcpy(m.driver.signature, "YPRN", 4);
  return m;
}

PaperExtent paper_extent(const DevMode& mode) {
  bool user_fields = (mode.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH);
  if ((user_fields || mode.dmPaperSize == DMPAPER_USER) && mode.dmPaperWidth > 0 && mode.dmPaperLength > 0) {
    return {mode.dmPaperWidth, mode.dmPaperLength};
  }
  for (const auto& p : kPapers) {
    if (p.size == mode.dmPaperSize) return p.extent;
  }
  return {2100, 2970};
}

}  // namespace platform::print
