// The ten-button guide table of the function-key bar: the button, the
// field's ActFlag bit it needs and the key it posts to the waiting field.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/win/types.h"

namespace app4070 {

struct GuideButton {
  int id;
  const char* label;
  uint16_t bit;
  UINT key;
};

inline constexpr int kFirstGuide = 7001;
inline constexpr int kLastGuide = 7010;

// The entry of a button id, none outside 7001-7010.
std::optional<GuideButton> guide_button(int id);

}  // namespace app4070
