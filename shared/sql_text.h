// Text made safe for the places where both libraries build statements and
// connection strings from outside values.
#pragma once
#include <string>
#include <string_view>

#include "platform/codepage/sjis.h"

namespace sqltext {

// A value of a libpq keyword string: between single quotes, with quote and
// backslash escaped. libpq reads the string byte by byte, so a 0x5C trail
// byte is escaped too and comes back unchanged.
inline std::string conninfo_value(std::string_view value) {
  std::string out = "'";
  for (char ch : value) {
    if (ch == '\'' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "'";
}

// Appends `text` as the body of a LIKE pattern between single quotes that
// matches it literally: quotes doubled, \ % _ escaped with "\". Double-byte
// characters are copied whole, so their trail bytes are never taken for
// one of these.
inline void append_like_literal(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t n = platform::codepage::char_length(text, at);
    if (n == 2) {
      out.append(text, at, 2);
    } else {
      switch (text[at]) {
        case '\'': out += "''"; break;
        case '\\': out += "\\\\"; break;
        case '%': out += "\\%"; break;
        case '_': out += "\\_"; break;
        default: out += text[at];
      }
    }
    at += n;
  }
}

inline std::string like_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  append_like_literal(out, text);
  return out;
}

}  // namespace sqltext
