// Internal: the few byte-level text helpers the window system needs.
#pragma once
#include <string>

#include "platform/codepage/sjis.h"
#include "platform/win/types.h"

namespace platform::win::detail {

// Shift-JIS lead byte (code page 932).
inline bool is_lead_byte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal ignoring ASCII case; other bytes compare exactly.
inline bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Byte offset of the start of the character that ends at `pos` (the one
// before the caret).
inline size_t previous_char_start(const std::string& s, size_t pos) { return codepage::previous_char_start(s, pos); }

// Size of the character that starts at `pos` (1 or 2 bytes).
inline size_t char_size_at(const std::string& s, size_t pos) {
  return (pos + 1 < s.size() && is_lead_byte(static_cast<BYTE>(s[pos]))) ? 2 : 1;
}

}  // namespace platform::win::detail
