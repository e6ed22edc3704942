// The printer setting "device,driver,port" as the system stores it: the
// key "printer" of a section of an INI file or, with neither named, the
// key "device" of [Windows] in the user's profile (default ",,,").
#pragma once
#include <cstddef>
#include <string>

namespace platform::print {

// The system keeps a setting in 80 bytes: at most 79 characters.
inline constexpr size_t kPrinterSettingMax = 79;

struct PrinterSettingText {
  std::string text;  // whole, however long
  // A longer setting cut to its room would name another printer or
  // folder: it is refused, never used shortened.
  bool fits() const { return text.size() <= kPrinterSettingMax; }
};

PrinterSettingText read_printer_setting(const char* ini_path, const char* section);

}  // namespace platform::print
