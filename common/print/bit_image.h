// Bit-image characters: a character drawn from the 24-dot font onto a
// memory DC like the printer's and read back as a cell of 36 columns of
// 24 dots (3 bytes a column, dots 1-8, 9-16, 17-24 from the top).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/win/types.h"
#include "shared/print_context.h"

namespace yorb::print {

using BitCell = std::array<uint8_t, 108>;

// The face of the 24-dot font.
inline constexpr const char* kBitImageFace = "ＭＳ 明朝 (TrueType)";

// Draws `code` (a double-byte character) on a memory DC compatible with
// `reference` and fills `cell`, the top dot of a byte in its high bit or,
// with `low_bit_first`, in its low bit. GaijiCell receives the extent of
// F0 68 in the font. False when the font cannot be made (nothing drawn).
bool render_bit_cell(HDC reference, uint16_t code, bool low_bit_first, PrintContext& pc, BitCell& cell);

// The record of a cell for the mode-aware text call: the head of the
// printer type and character mode, then the columns of its window.
std::string bit_image_record(int printer_type, int char_mode, const BitCell& cell);

// The head and all 36 columns, as the pass-through text call sends them
// (one byte a record).
std::string full_bit_image(int printer_type, const BitCell& cell);

}  // namespace yorb::print
