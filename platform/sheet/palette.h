// The spreadsheet application's colour indexes (1 to 56) and the 64-entry
// indexed palette of the workbook format behind them (index n is entry
// n + 7). A workbook may carry a palette of its own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::sheet {

inline constexpr int kColorIndexAutomatic = -4105;
inline constexpr int kColorIndexNone = -4142;

// The default palette's RGB of colour index 1 .. 56.
uint32_t default_palette_rgb(int color_index);

// The colour of `color_index` as ARGB text ("FFFF0000"), through `own`
// (the workbook's indexedColors entries as ARGB texts) when it has the
// entry, else the default palette; nullopt outside 1 .. 56.
std::optional<std::string> color_index_argb(int color_index, const std::vector<std::string>& own);

}  // namespace platform::sheet
