// The one rule for text that goes into a workbook part from outside (a
// job's values, formulas, formats and names; a layout's attributes copied
// again): characters XML 1.0 cannot carry are left out, so that every
// reader can parse every part. Those are the control characters but TAB,
// LF and CR, U+FFFE and U+FFFF, and bytes that are no UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace platform::sheet {

// `utf8` with what XML cannot carry left out.
std::string xml_carriable(std::string_view utf8);
// The carriable text escaped for element content or a double-quoted
// attribute.
void append_xml_escaped(std::string& out, std::string_view text);
// The bytes append_xml_escaped writes for `text`.
size_t xml_escaped_size(std::string_view text);

// A cell's text as the format writes it: "_xHHHH_" (four hex digits)
// stands for one character, so a text that holds such a piece itself (or
// one like it, "_x00_", that a reader takes for one) has its "_" written
// as "_x005F_"; readers give back the text as it was.
std::string with_char_escapes(std::string_view utf8);
// The text such a piece stands for read: each "_xHHHH_" as its character.
std::string without_char_escapes(std::string_view utf8);

}  // namespace platform::sheet
