// Code page 932 <-> UTF-8 at the edges where Linux wants UTF-8 (the font
// engine, the print spooler, workbook XML, file names shown to a person).
#pragma once
#include <string>
#include <string_view>

namespace platform::codepage {

// Bytes the code page does not map become U+FFFD.
std::string to_utf8(std::string_view sjis);
// Characters code page 932 lacks, and malformed sequences, become "?".
std::string from_utf8(std::string_view utf8);

}  // namespace platform::codepage
