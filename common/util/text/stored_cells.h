// The single bytes that have no full-width character (controls, DEL, 0x80,
// 0xA0, 0xFD-0xFF) and the cells of the unassigned row 0x85 that stand for
// them in stored texts, so that a stored text keeps what follows them.
// Widening for display or search (SbcsDbcsMix) ends a text at such a byte
// instead. Header-only: the product renders stored texts with the same
// cells as YORB32's tables (cp932_tables.cc, kWideStored).
#pragma once
#include <cstdint>

namespace yorb::text {

// A byte, where a character starts, that is neither a lead byte nor has a
// full-width form.
constexpr bool has_no_full_width(unsigned char b) {
  return (b >= 0x01 && b < 0x20) || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD;
}

// Its cell: a control byte b at 0x85 (0x40 + b), then DEL, 0x80, 0xA0 and
// 0xFD-0xFF from 0x85 0x60 on.
constexpr uint16_t stored_cell(unsigned char b) {
  if (b < 0x20) return static_cast<uint16_t>(0x8540 + b);
  switch (b) {
    case 0x7F:
      return 0x8560;
    case 0x80:
      return 0x8561;
    case 0xA0:
      return 0x8562;
    default:
      return static_cast<uint16_t>(0x8563 + (b - 0xFD));
  }
}

}  // namespace yorb::text
