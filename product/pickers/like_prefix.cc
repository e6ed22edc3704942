/*
 * Builds the SQL condition for a prefix search: the column name is used as given, and only the
 * prefix is escaped.
 */
#include "product/pickers/like_prefix.h"

#include "platform/codepage/sjis.h"

namespace pickers {

std::string like_literal(std::string_view prefix) {
  std::string out;
  for (size_t i = 0; i < prefix.size();) {
    size_t n = platform::codepage::char_length(prefix, i);
    // The two bytes 83 5C form one character, so its 5C gets no backslash; a_b becomes a\_b.
    if (n == 1) {
      char c = prefix[i];
      if (c == '\'') out += '\'';
      else if (c == '\\' || c == '%' || c == '_') out += '\\';
    }
    out.append(prefix.substr(i, n));
    i += n;
  }
  return out;
}

std::string kana_prefix_condition(std::string_view column, std::string_view stored_prefix) {
  return std::string(column) + " LIKE '" + like_literal(stored_prefix) + "%'";
}

}  // namespace pickers
