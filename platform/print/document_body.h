// A document's body as the printer's roads read it: the bytes in memory,
// or a file on disk read in pieces, so that a large PDF is never held
// whole.
#pragma once
#include <cstddef>
#include <functional>

#include "platform/gdi/printer.h"

namespace platform::print {

// Hands the body to `take` in order; false when the file cannot be read
// whole or `take` refuses a piece.
bool for_each_body_piece(const gdi::FinishedDocument& doc, const std::function<bool(const char*, size_t)>& take);

}  // namespace platform::print
