// AppliColorSet: the system colours from an INI file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/util/message_box.h"
#include "common/util/process/system_colors.h"
#include "platform/profile/profile.h"

namespace {

struct ColorKey {
  const char* key;  // padded with blanks to 17 characters
  int element;
};

constexpr ColorKey kColorKeys[] = {
    {"Background       ", 1},  {"AppWorkspace     ", 12}, {"Window           ", 5},  {"WindowText       ", 8},
    {"Menu             ", 4},  {"MenuText         ", 7},  {"ActiveTitle      ", 2},  {"InactiveTitle    ", 3},
    {"TitleText        ", 9},  {"ActiveBorder     ", 10}, {"InactiveBorder   ", 11}, {"WindowFrame      ", 6},
    {"Scrollbar        ", 0},  {"ButtonFace       ", 15}, {"ButtonShadow     ", 16}, {"ButtonText       ", 18},
    {"GrayText         ", 17}, {"Hilight          ", 13}, {"HilightText      ", 14}, {"InactiveTitleText", 19},
    {"ButtonHilight    ", 20},
};
constexpr size_t kKeyCount = sizeof kColorKeys / sizeof kColorKeys[0];
static_assert(kKeyCount == 21);

// The platform's version is never 3.95 (0x5F03 in the low word), so the
// colours come from the other section.
constexpr const char* kSection = "WIN31colors";

// "r g b" read as the C library reads consecutive numbers.
COLORREF color_of(const char* value) {
  const char* p = value;
  int part[3];
  for (int& v : part) {
    char* end = nullptr;
    v = static_cast<int>(std::strtod(p, &end)) % 256;
    p = end;
  }
  return static_cast<COLORREF>(part[0] + part[1] * 256 + part[2] * 65536);
}

// The profile reader compares key names as they stand; the platform's own
// reader ignores blanks around a key name, so the padding goes first.
std::string trimmed(const char* key) {
  std::string k = key;
  k.erase(k.find_last_not_of(' ') + 1);
  return k;
}

}  // namespace

YORB_EXPORT void AppliColorSet(HWND owner, const char* caption, const char* ini_path) {
  int elements[kKeyCount];
  COLORREF colors[kKeyCount];
  for (size_t i = 0; i < kKeyCount; ++i) {
    char value[256] = {};
    platform::profile::get_private_profile_string(kSection, trimmed(kColorKeys[i].key).c_str(), "", value,
                                                  sizeof value, ini_path);
    if (!value[0]) {
      std::string text = std::string("[") + (ini_path ? ini_path : "") + "]\n[" + kSection + "]\n[" +
                         kColorKeys[i].key + "]\nが有りません。";
      OkMessageBox(owner, caption, text.c_str());
      return;
    }
    elements[i] = kColorKeys[i].element;
    colors[i] = color_of(value);
  }
  yorb::process::set_sys_colors(elements, colors);
}
