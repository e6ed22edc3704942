// The LIKE pattern of a part-number search: the number in its stored form
// (trailing blanks cut, widened, scrambled), written as the body of an SQL
// literal that LIKE reads as a prefix of exactly that text.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace search {

// The stored form of a searched part number: read up to its NUL or `limit`
// bytes, trailing blanks (single- and double-byte) cut, ended at its first
// single byte that has no full-width form (widening ends there), every malformed
// double-byte character replaced as the stored texts replace it, widened
// and scrambled. Scrambling keeps prefixes, so this is a prefix of the
// stored form of every number that begins with the searched one. None when
// the number holds a character that no stored text can hold.
std::optional<std::string> stored_search_prefix(const char* number, std::size_t limit);

// `text` as the body of a quoted SQL literal read by LIKE with its default
// escape: quotes doubled; backslash, "%" and "_" escaped, so that every
// byte of the text stands for itself. Double-byte characters are copied
// whole (their second byte may look like any of these).
std::string like_literal(std::string_view text);

// The literal body of the prefix pattern: like_literal(prefix) + "%", or a
// pattern that matches no stored number where there is no prefix.
std::string prefix_pattern(const char* number, std::size_t limit);

}  // namespace search
