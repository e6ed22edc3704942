// Part-number prefixes as LIKE patterns.
#include "product/search/part_number_pattern.h"

#include <cstring>

#include "common/util/text/trim_cut.h"
#include "platform/codepage/sjis.h"
#include "product/tables/stored_text.h"
#include "shared/sql_text.h"

namespace search {

std::string stored_search_prefix(const char* number, std::size_t limit) {
  std::string plain(number, strnlen(number, limit));
  BlankCut(0, "", plain.c_str(), plain.data(), 2);
  plain.resize(std::strlen(plain.c_str()));
  // No padding: the stored form of the text alone.
  return tables::stored_value(plain.c_str(), plain.size(), 0);
}

std::string like_literal(std::string_view text) { return sqltext::like_literal(text); }

std::string prefix_pattern(const char* number, std::size_t limit) {
  return like_literal(stored_search_prefix(number, limit)) + "%";
}

}  // namespace search
