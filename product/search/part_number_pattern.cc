// Part-number prefixes as LIKE patterns.
#include "product/search/part_number_pattern.h"

#include <cstring>

#include "common/util/text/stored_cells.h"
#include "common/util/text/trim_cut.h"
#include "platform/codepage/sjis.h"
#include "product/tables/stored_text.h"
#include "shared/sql_text.h"

namespace search {

namespace {

// The number up to its first single byte without a full-width form.
void end_where_widening_ends(std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (platform::codepage::is_lead_byte(c)) {
      at += 2;
    } else if (yorb::text::has_no_full_width(c)) {
      text.resize(at);
    } else {
      ++at;
    }
  }
}

}  // namespace

std::optional<std::string> stored_search_prefix(const char* number, std::size_t limit) {
  std::string plain(number, strnlen(number, limit));
  BlankCut(0, "", plain.c_str(), plain.data(), 2);
  plain.resize(std::strlen(plain.c_str()));
  end_where_widening_ends(plain);
  // No padding: the stored form of the text alone.
  return tables::stored_value(plain.c_str(), plain.size(), 0);
}

std::string like_literal(std::string_view text) { return sqltext::like_literal(text); }

std::string prefix_pattern(const char* number, std::size_t limit) {
  std::optional<std::string> prefix = stored_search_prefix(number, limit);
  // A stored number is double-byte characters only: a single byte in the
  // pattern matches none, as no stored number holds what cannot be stored.
  if (!prefix) return "?";
  return like_literal(*prefix) + "%";
}

}  // namespace search
