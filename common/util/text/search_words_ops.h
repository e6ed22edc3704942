// Search-word expansion on strings, for tests and callers inside YORB32.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace yorb::text {

// The spelling variants of one search word, in emission order.
std::vector<std::string> expand_word(std::string_view word);

// The LIKE pattern of one variant as an SQL literal body: widened, under
// the codes stored texts keep (stored_codes.h), scrambled, quotes doubled,
// backslash, "%" and "_" escaped. A variant holding a character that no
// stored text can hold gives "?", which no stored text holds.
std::string like_pattern(std::string_view variant);

// The whole condition (see SearchKanaEdit); empty when there is no word.
std::string search_condition(std::string_view text, std::string_view column, int join);

}  // namespace yorb::text
