// Stored-text coding on strings, for the other text functions of YORB32.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace yorb::text {

// Scrambles (or unscrambles) `len` bytes of `text` in place, Codeing's walk.
void scramble(char* text, size_t len);
void unscramble(char* text, size_t len);

// The value column's form of `text` for `chars` characters: widened, padded
// with full-width blanks to at least 2 * chars bytes, scrambled. A longer
// text is not cut.
std::string stored_value(std::string_view text, size_t chars);

// Appends full-width blanks while `text` is shorter than `bytes`; an odd
// last byte becomes an ASCII blank, so the result is at least `bytes` long
// and never longer than max(bytes, its length).
void pad_full_width(std::string& text, size_t bytes);

}  // namespace yorb::text
