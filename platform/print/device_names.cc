// Reserved device names in paths.
#include "platform/print/device_names.h"

#include <cctype>

namespace platform::print {

std::optional<std::string> reserved_device(std::string_view path) {
  // The last name of the path: after the drive and every folder.
  size_t cut = path.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(name[0])) && name.size() > 2) {
    name.remove_prefix(2);  // "C:LPT1"
  }
  // The device ends at its extension or colon; trailing blanks and points
  // are dropped by the system as well.
  size_t end = name.find_first_of(".:");
  if (end != std::string_view::npos) name = name.substr(0, end);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string key;
  for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (key == "CON" || key == "AUX" || key == "NUL" || key == "PRN") return key;
  if (key.size() == 4 && (key.compare(0, 3, "LPT") == 0 || key.compare(0, 3, "COM") == 0) && key[3] >= '1' &&
      key[3] <= '9') {
    return key;
  }
  return std::nullopt;
}

}  // namespace platform::print
