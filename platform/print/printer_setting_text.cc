// Reading the printer setting whole.
#include "platform/print/printer_setting_text.h"

#include <vector>

#include "platform/profile/profile.h"

namespace platform::print {

PrinterSettingText read_printer_setting(const char* ini_path, const char* section) {
  // Far more room than a setting may take, so that a long one is seen as
  // long; a line longer still is cut here, and is still too long.
  std::vector<char> buf(4096, '\0');
  auto size = static_cast<DWORD>(buf.size());
  if (ini_path && *ini_path && section && *section) {
    profile::get_private_profile_string(section, "printer", "", buf.data(), size, ini_path);
  } else {
    profile::get_profile_string("Windows", "device", ",,,", buf.data(), size);
  }
  return {buf.data()};
}

}  // namespace platform::print
