// The LIKE literal of a searched part number: every byte stands for
// itself, checked by the server's own LIKE; the stored prefix is a prefix
// of the stored form that the table code writes.
#include "product/search/part_number_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "product/tables/stored_text.h"
#include "tests/support/pg_env.h"

namespace {

using search::like_literal;

TEST(PartNumberPattern, SyntaxCharactersAreEscapedAndDoubleByteCharactersKeptWhole) {
  EXPECT_EQ(like_literal("a'b\\c%d_e"), "a''b\\\\c\\%d\\_e");
  // ソ and 表 end in 0x5C, ポ in 0x7C: whole characters, not backslashes.
  EXPECT_EQ(like_literal("\x83\x5C\x95\x5C\x83\x7C"), "\x83\x5C\x95\x5C\x83\x7C");
  // A lead byte that ends the text stands alone.
  EXPECT_EQ(like_literal("%\x83"), "\\%\x83");
}

TEST(PartNumberPattern, TheServersLikeReadsEveryByteLiterally) {
  struct Case {
    std::string value, pattern_text;
    bool matches;
  } cases[] = {
      {"a%b_c\\d'e", "a%b_c\\d'e", true},    {"axbyc\\d'e", "a%b_c\\d'e", false},
      {"a%b_c\\\\d'e", "a%b_c\\d'e", false}, {"a%b_c\\d'ef", "a%b_c\\d'e", true},  // a prefix
      {"'; SELECT 1; --", "';", true},       {"x';", "';", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + " LIKE " + c.pattern_text);
    std::string value;
    for (char ch : c.value) value += ch == '\'' ? std::string("''") : std::string(1, ch);
    // Standard strings: a backslash in the value is a plain byte.
    std::string sql = "SELECT '" + value + "' LIKE '" + like_literal(c.pattern_text) + "%'";
    EXPECT_EQ(testsupport::pg_exec(sql), c.matches ? "t" : "f");
  }
}

TEST(PartNumberPattern, TheSearchedPrefixIsAPrefixOfTheStoredNumber) {
  const std::string stored = tables::stored_value("AB-12\x83\x5C", 26, 26).value();
  for (const char* typed : {"AB-12\x83\x5C", "AB-1", "AB-1  ", "\x82\x60\x82\x61-1", "AB-12\x83\x5C\x81\x40"}) {
    SCOPED_TRACE(typed);
    std::string prefix = search::stored_search_prefix(typed, 28).value();
    EXPECT_EQ(stored.compare(0, prefix.size(), prefix), 0);
  }
  EXPECT_EQ(search::stored_search_prefix("   \x81\x40", 28), "");
  EXPECT_EQ(search::prefix_pattern(" ", 28), "%");
  // Widening ends the number at a byte without a full-width form; a
  // double-byte character whose second byte is such a value stays whole.
  for (const char* end : {"\x1a", "\x01", "\x1f", "\x7f", "\x80", "\xa0", "\xfd", "\xfe", "\xff"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end[0])));
    EXPECT_EQ(search::stored_search_prefix((std::string("04465") + end + "9").c_str(), 28),
              search::stored_search_prefix("04465", 28));
  }
  EXPECT_EQ(search::stored_search_prefix("A\x83\x80" "B", 28), tables::stored_value("A\x83\x80" "B", 28, 0));
  // Trailing blanks go before the number ends there: a blank in front of
  // the byte stays, one behind it goes; a double-byte character of row
  // 0x85, which a stored control byte's cell resembles, stays too.
  struct Ended {
    const char* typed;
    const char* searched;
  } ended[] = {
      {"04465 \x1a", "04465 "}, {" \x1a", " "}, {"04465 \x1a  ", "04465 "},
      {"0446\x85\x41" "9", "0446\x85\x41" "9"}, {"0446\x85\x65\x1a", "0446\x85\x65"},
  };
  for (const Ended& e : ended) {
    SCOPED_TRACE(e.typed);
    EXPECT_EQ(search::stored_search_prefix(e.typed, 28), tables::stored_value(e.searched, 28, 0));
  }
  // Read no further than the field.
  EXPECT_EQ(search::stored_search_prefix("ABCDEF", 2), tables::stored_value("AB", 2, 0));
}

}  // namespace
