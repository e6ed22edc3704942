// Text leaving code page 932 for Linux's UTF-8 (the font engine, the
// print spooler, file names shown to a person).
#pragma once
#include <string>
#include <string_view>

namespace platform::codepage {

// Shift-JIS to UTF-8; a byte the code page does not map becomes U+FFFD
// and the rest goes on.
std::string to_utf8(std::string_view sjis);
// UTF-8 (the desktop's text: typed, pasted) to Shift-JIS; a character the
// code page lacks becomes '?' and the rest goes on.
std::string from_utf8(std::string_view utf8);

}  // namespace platform::codepage
