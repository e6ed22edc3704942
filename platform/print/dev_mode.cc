// Default device modes and paper sizes.
#include "platform/print/dev_mode.h"

#include <cstring>
#include <string>

namespace platform::print {
namespace {

struct NamedPaper {
  short size;
  PaperExtent extent;  // portrait, as the size names it
  const char* media;   // the PWG media name CUPS knows it by
};

// The platform's paper numbers with their sizes; a rotated size is the
// same paper turned, width and length exchanged.
constexpr NamedPaper kPapers[] = {
    {1, {2159, 2794}, "na_letter_8.5x11in"},
    {3, {2794, 4318}, "na_ledger_11x17in"},
    {5, {2159, 3556}, "na_legal_8.5x14in"},
    {7, {1842, 2667}, "na_executive_7.25x10.5in"},
    {8, {2970, 4200}, "iso_a3_297x420mm"},
    {9, {2100, 2970}, "iso_a4_210x297mm"},
    {11, {1480, 2100}, "iso_a5_148x210mm"},
    {12, {2570, 3640}, "jis_b4_257x364mm"},
    {13, {1820, 2570}, "jis_b5_182x257mm"},
    {20, {1048, 2413}, "na_number-10_4.125x9.5in"},
    {27, {1100, 2200}, "iso_dl_110x220mm"},
    {28, {1620, 2290}, "iso_c5_162x229mm"},
    {43, {1000, 1480}, "jpn_hagaki_100x148mm"},
    {66, {4200, 5940}, "iso_a2_420x594mm"},
    {69, {2000, 1480}, "jpn_oufuku_148x200mm"},
    {70, {1050, 1480}, "iso_a6_105x148mm"},
    {71, {2400, 3320}, "jpn_kaku2_240x332mm"},
    {72, {2160, 2770}, "jpn_kaku3_216x277mm"},
    {73, {1200, 2350}, "jpn_chou3_120x235mm"},
    {74, {900, 2050}, "jpn_chou4_90x205mm"},
    {88, {1280, 1820}, "jis_b6_128x182mm"},
    {91, {1050, 2350}, "jpn_you4_105x235mm"},
};

struct RotatedPaper {
  short size, of;
};
constexpr RotatedPaper kRotated[] = {{75, 1},  {76, 8},  {77, 9},  {78, 11}, {79, 12}, {80, 13}, {81, 43}, {82, 69},
                                     {83, 70}, {84, 71}, {85, 72}, {86, 73}, {87, 74}, {89, 88}, {92, 91}};

const NamedPaper* named(short size) {
  for (const auto& p : kPapers)
    if (p.size == size) return &p;
  return nullptr;
}

// A user size as CUPS takes it, "Custom.<width>x<length>mm" (millimetres
// from tenths, "100.5" where they do not round up), so that the queue picks
// stock of that size.
std::string custom_media(int width, int length) {
  auto mm = [](int tenths) {
    std::string whole = std::to_string(tenths / 10);
    return tenths % 10 ? whole + "." + std::to_string(tenths % 10) : whole;
  };
  return "Custom." + mm(width) + "x" + mm(length) + "mm";
}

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

std::optional<Paper> paper_of(const DevMode& mode) {
  bool user_fields = (mode.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH);
  bool measured = mode.dmPaperWidth > 0 && mode.dmPaperLength > 0;
  if ((user_fields || mode.dmPaperSize == DMPAPER_USER) && measured) {
    return Paper{{mode.dmPaperWidth, mode.dmPaperLength}, custom_media(mode.dmPaperWidth, mode.dmPaperLength)};
  }
  // A user size asked for with measures no paper has (a negative one, one
  // of them 0) is refused, never printed on some other paper. Neither
  // measure given (0 by 0, as a print context that names no paper holds)
  // is the driver's default paper.
  bool unmeasured = mode.dmPaperWidth == 0 && mode.dmPaperLength == 0;
  if (user_fields && mode.dmPaperSize == DMPAPER_USER && !unmeasured) return std::nullopt;
  // A user size without its measures is the driver's default paper.
  short size = mode.dmPaperSize == DMPAPER_USER ? static_cast<short>(DMPAPER_A4) : mode.dmPaperSize;
  if (const NamedPaper* p = named(size)) return Paper{p->extent, p->media};
  for (const auto& r : kRotated) {
    if (r.size != size) continue;
    const NamedPaper* p = named(r.of);
    return Paper{{p->extent.length, p->extent.width}, p->media};
  }
  return std::nullopt;
}

}  // namespace platform::print
