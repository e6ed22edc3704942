// Trimming and cutting on strings, for the other text functions of YORB32.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace yorb::text {

enum class BlankMode { kLeading = 1, kTrailing = 2, kAll = 3 };

// `text` without its leading, trailing or all blanks (ASCII and full-width).
std::string blank_cut(std::string_view text, BlankMode mode);

// Exactly `n` bytes: cut without splitting a double-byte character (the
// freed byte becomes a blank), or padded with ASCII blanks.
std::string chara_cut(std::string_view text, size_t n);

}  // namespace yorb::text
