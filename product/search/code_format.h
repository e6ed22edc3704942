// Part numbers in their makers' hyphenated form, and the engine-capacity
// rounding; exports for the suite's other programs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/work_area.h"

// Writes `source` without its trailing blanks, hyphenated for `maker` when
// `kind` is 1, padded with blanks to `width`, into `result`. The result
// holds at most 239 bytes and a NUL: a longer text is cut on a character
// boundary.
YORB_EXPORT void CodeFormat(PCC* lpPCC, HWND owner, uint8_t kind, uint16_t maker, uint8_t width, const char* source,
                            char* result);
// The value rounded down to a multiple of 10.
YORB_EXPORT uint16_t EngineCp(uint16_t value);

namespace search {
inline constexpr size_t kCodeFormatRoom = 240;
// The hyphenated form of a blank-free part number for a maker.
std::string hyphenated(std::string_view number, unsigned maker);
}  // namespace search
