// A stored-text prefix as LIKE text: the single-byte quote doubled and
// the backslash, percent and underscore escaped with a backslash, so the
// prefix is matched as data, never as a pattern. Walks Shift-JIS character
// by character: bytes of double-byte characters are never touched.
#pragma once
#include <string>
#include <string_view>

namespace pickers {

std::string like_literal(std::string_view prefix);

// The kana picker's condition on `column`: its stored prefix as LIKE text
// followed by the wildcard ("col LIKE 'prefix%'").
std::string kana_prefix_condition(std::string_view column, std::string_view stored_prefix);

}  // namespace pickers
