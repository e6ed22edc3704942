// The font families a device context offers, as the face names programs
// choose from: the system's Japanese faces first, then the other installed
// families whose names are plain ASCII, sorted.
#pragma once
#include <string>
#include <vector>

#include "platform/gdi/types.h"

namespace platform::gdi {

// Shift-JIS names; empty for a DC that does not exist.
std::vector<std::string> font_families(HDC hdc);

}  // namespace platform::gdi
