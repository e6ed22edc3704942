// The stored form of the product's texts: the value column holds the text
// widened, padded with full-width blanks to 2n bytes and scrambled; the
// a-column holds the scrambled width map of the text as typed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tables {

// The value-column form of a text of at most `limit` bytes (the field's
// room, its NUL excluded) for a char(n) column. A malformed double-byte
// character (a lead byte without a valid second byte) is replaced by "?"
// first, so the stored text is always well-formed and no byte of it can end
// an SQL literal or a COPY field. Every character is written under a code
// the database gives back unchanged (a twin code for some of the extension
// rows); none when a character has no such code.
std::optional<std::string> stored_value(const char* text, size_t limit, unsigned n);

// The a-column form of the same text: its width map, scrambled, unpadded.
std::string stored_map(const char* text, size_t limit);

// The same two forms appended to `out` (a row's values are rendered one
// after another into one buffer). append_stored_value returns 0, or the
// code of the first character that no code carries; `out` then keeps only
// what it held before.
uint16_t append_stored_value(std::string& out, const char* text, size_t limit, unsigned n);
void append_stored_map(std::string& out, const char* text, size_t limit);

// Rebuilds a text field of n characters (room n + 1) from a fetched value
// column and its partner, both as fetched (scrambled). With no partner the
// field keeps its content and the result is false.
bool restore_text(const char* value, const char* partner, char* field, unsigned n);

}  // namespace tables
