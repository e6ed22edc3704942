// Character-mode tracking: sending one of the print context's own
// character-mode slots (recognised by address, not by content) records
// the printer's new mode in CharMode, KanjiSw and KanjiCode.
#pragma once
#include <cstdint>

#include "shared/print_context.h"

namespace yorb::print {

void track_char_mode(PrintContext& pc, const uint8_t* sent);

// Whether `sent` is the context's own CodeNewLine slot.
inline bool is_new_line_slot(const PrintContext& pc, const uint8_t* sent) {
  return sent == &pc.Codes.CodeNewLine.count;
}

}  // namespace yorb::print
