// Character-wise walks over Shift-JIS texts for the set-up code: fitting a
// text into a field and searching for a text, never splitting a
// double-byte character or matching inside one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

// The length of the longest head of `text` of at most `room` bytes that
// ends on a character boundary.
std::size_t fit_chars(std::string_view text, std::size_t room);

// Position of `needle` at or after the character `from` (counted in
// characters from the start), starting on a character boundary; npos when
// it is not there or empty.
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from_char = 0);

// ASCII letters upper-cased; the bytes of double-byte characters untouched.
std::string upper_ascii(std::string_view text);

}  // namespace setup
