// The guide-label table.
#include "controls/guide_labels.h"

namespace yorbolec {

// Scans a static table from the top for an exact match and returns a pointer into it, which
// callers may keep; an unknown caption falls through to null.
const GuideLabel* find_guide_label(std::string_view caption) {
  static const GuideLabel table[] = {
      {"戻る", "F12", "   ", "F12"},  {"終了", "Home", "Home", "F5"}, {"前㌻", "PgUp", "PgUp", "F6"},
      {"次㌻", "PgDn", "PgDn", "F9"}, {"ｸﾘｱｰ", "End", "End", "F11"},  {"ＯＫ", "F3", "  ", "F3"},
      {"訂正", "F4", "  ", "F4"},     {"取消", "ESC", "ESC", "   "},  {"↑", "F7", "  ", "F7"},
      {"↓", "F8", "  ", "F8"},
  };
  for (auto& l : table)
    if (caption == l.caption) return &l;
  return nullptr;
}

}  // namespace yorbolec
