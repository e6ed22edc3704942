// Printer settings of a given length around the 79 bytes a setting may
// take, each naming a folder port of its own: "Dot Folder,ESCP,C:\OUT\P…\".
// At 86 bytes the port is "C:\OUT\P…\NORTH\", whose first 79 bytes name
// the folder above NORTH: a setting cut to its room prints there.
#pragma once
#include <cstddef>
#include <string>

namespace printtest {

inline constexpr size_t kSettingLengths[] = {78, 79, 80, 86};

struct LongSetting {
  std::string text;    // the setting, `length` bytes
  std::string folder;  // its port's folder below C:, "/"-separated ("OUT/PPP/NORTH")
};

inline LongSetting long_setting(size_t length) {
  const std::string head = "Dot Folder,ESCP,C:\\OUT\\";
  if (length == 86) {
    std::string parent(56, 'P');
    return {head + parent + "\\NORTH\\", "OUT/" + parent + "/NORTH"};
  }
  std::string name(length - head.size() - 1, 'P');
  return {head + name + "\\", "OUT/" + name};
}

}  // namespace printtest
