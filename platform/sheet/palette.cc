// The default palette of colour indexes.
#include "platform/sheet/palette.h"

#include <cstdio>

namespace platform::sheet {
namespace {

// Turns a colour index into RGB or opaque ARGB text. color_index_argb looks in the workbook's own
// entries first and falls back to this table through default_palette_rgb, so the table is in index
// order, starting with index 1.
constexpr uint32_t kDefault[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

}  // namespace

uint32_t default_palette_rgb(int color_index) {
  // Out of range gives 0, the same value as index 1, so a caller that must tell them apart checks
  // the range first.
  return color_index >= 1 && color_index <= 56 ? kDefault[color_index - 1] : 0;
}

std::optional<std::string> color_index_argb(int color_index, const std::vector<std::string>& own) {
  if (color_index < 1 || color_index > 56) return std::nullopt;
  // Index 1 is entry 8 and index 56 is entry 63; a shorter list of its own covers only the leading
  // indexes.
  size_t entry = static_cast<size_t>(color_index + 7);
  // A palette entry's alpha byte is not used by the application: colours
  // are written opaque.
  if (entry < own.size() && own[entry].size() == 8) return "FF" + own[entry].substr(2);
  char buf[16];
  std::snprintf(buf, sizeof buf, "FF%06X", default_palette_rgb(color_index));
  return std::string(buf);
}

}  // namespace platform::sheet
