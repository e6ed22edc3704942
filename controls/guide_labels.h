// The action labels that fields write into guide buttons, with the key
// names a guide button draws under each (compared byte for byte with the
// whole caption).
#pragma once
#include <string_view>

namespace yorbolec {

struct GuideLabel {
  const char* caption;
  const char* two_row;    // row 2 of the two-row layout
  const char* three_row2; // rows 2 and 3 of the three-row layout
  const char* three_row3;
};

// Null for any other caption (the empty one included).
const GuideLabel* find_guide_label(std::string_view caption);

}  // namespace yorbolec
