/*
 * Turns setting text into non-negative whole numbers, using the caller's default when the text is
 * empty, out of range or has trailing characters, as in "30s".
 */
#include "common/comm/comm_settings.h"

#include <cstdlib>

#include "platform/settings/settings.h"

namespace yorb::comm {

int int_setting(const char* name, int missing) {
  std::string v = platform::settings::get_or_empty(name);
  // Without this test strtol would pass empty text off as 0.
  if (v.empty()) return missing;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  return (end && *end == '\0' && n >= 0 && n <= 0x7FFFFFFF) ? static_cast<int>(n) : missing;
}

int smtp_timeout_ms() {
  int seconds = int_setting("SmtpTimeout", 60);
  return (seconds > 0 ? seconds : 60) * 1000;
}

}  // namespace yorb::comm
