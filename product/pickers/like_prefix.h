// A stored-text prefix as LIKE text: the single-byte quote doubled and
// the backslash, percent and underscore escaped with a backslash, so the
// prefix is matched as data, never as a pattern. Walks Shift-JIS character
// by character: bytes of double-byte characters are never touched.
#pragma once
#include <string>
#include <string_view>

namespace pickers {

std::string like_literal(std::string_view prefix);

}  // namespace pickers
