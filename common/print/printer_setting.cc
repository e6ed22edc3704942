// Reading and splitting the printer setting; the paper rule.
#include "common/print/printer_setting.h"

#include <vector>

#include "platform/codepage/sjis.h"
#include "platform/print/printer_setting_text.h"

namespace yorb::print {

namespace pp = platform::print;

std::optional<PrinterSetting> split_printer_setting(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = platform::codepage::find_char(text, ',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  return PrinterSetting{parts[0], parts[1], parts[2]};
}

ReadSetting read_printer_setting(const char* ini_path, const char* section) {
  pp::PrinterSettingText setting = pp::read_printer_setting(ini_path, section);
  ReadSetting out;
  out.length = setting.text.size();
  out.too_long = !setting.fits();
  if (!out.too_long) out.parts = split_printer_setting(setting.text);
  return out;
}

std::string folder_ini_path(const char* folder) {
  std::string f = folder ? folder : "";
  return "\\" + f + "\\DATA\\" + f + ".INI";
}

namespace {

// A measure truncated to whole tenths; one the device mode cannot hold
// (beyond its 16 bits, not a number) becomes -1, a paper that does not
// exist, so that it is refused rather than wrapped into another size.
short tenths(float value) {
  if (!(value > -32769.0f && value < 32768.0f)) return -1;
  return static_cast<short>(value);
}

}  // namespace

void apply_paper_rule(pp::DevMode& mode, int orientation, uint32_t paper_size, float length, float width) {
  auto size = static_cast<short>(paper_size & 0xFFFF);
  mode.dmOrientation = static_cast<short>(orientation);
  if (size != 0) {
    mode.dmFields = pp::DM_ORIENTATION | pp::DM_PAPERSIZE;
    mode.dmPaperSize = size;
    return;
  }
  mode.dmFields = pp::DM_ORIENTATION | pp::DM_PAPERSIZE | pp::DM_PAPERLENGTH | pp::DM_PAPERWIDTH;
  mode.dmPaperSize = pp::DMPAPER_USER;
  mode.dmPaperLength = tenths(length);
  mode.dmPaperWidth = tenths(width);
}

}  // namespace yorb::print
