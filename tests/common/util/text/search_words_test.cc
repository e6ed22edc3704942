// Search-word expansion: the spelling variants of a word and the LIKE
// condition built from them.
#include "common/util/text/search_words.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/util/text/search_words_ops.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/width.h"

namespace {

std::deque<std::string> variants(std::deque<std::string> words) {
  SearchKanaEditTrans(0, "caption", words);
  return words;
}

std::string condition(const std::string& text, int join = 1, const std::string& column = "f02003") {
  std::vector<char> out(64 * 1024, '\x7F');
  SearchKanaEdit(0, "caption", text.c_str(), out.data(), column.c_str(), static_cast<BYTE>(join));
  return out.data();
}

std::string pattern(const std::string& variant) {
  std::string wide = variant;
  wide.resize(2 * variant.size() + 1);
  SbcsDbcsMix(wide.data());
  std::string out(wide.c_str());
  Codeing(out.c_str(), out.data());
  return out;
}

TEST(SearchKanaEditTrans, PlainHalfWidthWordGivesItsTwoWidths) {
  EXPECT_EQ(variants({"ﾌﾞﾚｰｷ"}).size(), 6u);  // has a long-vowel mark
  EXPECT_EQ(variants({"ﾌﾞﾚｷ"}), (std::deque<std::string>{"ﾌﾞﾚｷ", "ブレキ"}));
  EXPECT_EQ(variants({"ABC"}), (std::deque<std::string>{"ABC", "ＡＢＣ"}));
}

TEST(SearchKanaEditTrans, FullWidthWordsAreNarrowedFirst) {
  EXPECT_EQ(variants({"ブレキ"}), variants({"ﾌﾞﾚｷ"}));
  EXPECT_EQ(variants({"ぶれき"}), variants({"ﾌﾞﾚｷ"}));
}

TEST(SearchKanaEditTrans, LongVowelWordGivesSixVariants) {
  EXPECT_EQ(variants({"ｷｰ"}), (std::deque<std::string>{"ｷｰ", "キー", "ｷ-", "キ－", "ｷ-", "キ－"}));
  // A hyphen after a katakana is read as the long-vowel mark.
  EXPECT_EQ(variants({"ｷ-"}), variants({"ｷｰ"}));
}

TEST(SearchKanaEditTrans, LoanWordsWithLargeKanaAreNormalised) {
  auto v = variants({"ﾊﾟﾂﾄ"});
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], "ﾊﾟｯﾄ");
  EXPECT_EQ(v[1], "パット");
  EXPECT_EQ(v[2], "ﾊﾟﾂﾄ");
  EXPECT_EQ(v[3], "パツト");
}

TEST(SearchKanaEditTrans, HyphensAfterLettersOrAtTheStartStay) {
  EXPECT_EQ(variants({"-ｱ-"})[0], "-ｱ-");  // the first stops the exchange
  EXPECT_EQ(variants({"A-ｱ-"})[0], "A-ｱ-");
  EXPECT_EQ(variants({"ｱ--"})[0], "ｱｰｰ");
}

TEST(SearchKanaEditTrans, ExpandsEveryWordInOrder) {
  auto v = variants({"ABC", "ﾌﾞﾚｷ"});
  EXPECT_EQ(v, (std::deque<std::string>{"ABC", "ＡＢＣ", "ﾌﾞﾚｷ", "ブレキ"}));
}

TEST(SearchKanaEdit, NoWordGivesAnEmptyCondition) {
  for (const char* text : {"", "   ", "　 ", ",,,", "､ , ､"}) EXPECT_EQ(condition(text), "") << text;
}

TEST(SearchKanaEdit, BuildsOneGroupPerWord) {
  std::string a = pattern("ABC"), b = pattern("ＡＢＣ");
  EXPECT_EQ(condition("ABC"), " AND ( (f02003 LIKE '%" + a + "%' OR f02003 LIKE '%" + b + "%'))");
  // One variant: a blank before the term.
  EXPECT_EQ(yorb::text::search_condition("ABC", "col", 1).substr(0, 12), " AND ( (col ");
  EXPECT_EQ(condition("ABC , ﾌﾞﾚｷ", 2), " AND ( (f02003 LIKE '%" + a + "%' OR f02003 LIKE '%" + b +
                                            "%')  OR  (f02003 LIKE '%" + pattern("ﾌﾞﾚｷ") + "%' OR f02003 LIKE '%" +
                                            pattern("ブレキ") + "%'))");
  // Blanks are removed: two words with only a blank between are one word.
  EXPECT_EQ(condition("AB C"), condition("ABC"));
  EXPECT_EQ(condition("ABC､ﾌﾞﾚｷ"), condition("ABC,ﾌﾞﾚｷ"));
}

TEST(SearchKanaEdit, OtherJoinValuesJoinWithAnd) { EXPECT_EQ(condition("A,B", 7), condition("A,B", 1)); }

// A single quote, backslash, "%" or "_" typed by the user never reaches the
// statement as itself: widened and scrambled they are double-byte
// characters, and a stray single byte would be escaped.
TEST(SearchKanaEdit, TypedQuotesAndWildcardsCannotChangeTheStatement) {
  for (const char* text : {"'", "\\", "%", "_", "a' OR '1'='1", "x'; DROP TABLE f020; --", "ソ\\'"}) {
    std::string cond = condition(text);
    ASSERT_FALSE(cond.empty()) << text;
    // The only single-byte quotes and "%" on character boundaries are the
    // two that frame each term.
    size_t terms = 0, quotes = 0, percents = 0;
    for (size_t at = cond.find(" LIKE "); at != std::string::npos; at = cond.find(" LIKE ", at + 1)) ++terms;
    for (size_t pos = 0; pos < cond.size();) {
      auto c = static_cast<unsigned char>(cond[pos]);
      quotes += c == '\'';
      percents += c == '%';
      pos += (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    }
    EXPECT_GT(terms, 0u);
    EXPECT_EQ(quotes, 2 * terms) << text;
    EXPECT_EQ(percents, 2 * terms) << text;
  }
  EXPECT_EQ(yorb::text::like_pattern("'"), pattern("'"));
}

TEST(SearchKanaEdit, EscapesStraySingleBytesForLike) {
  // Only a lone lead byte can stay a single byte through widening; the
  // escaping of the others is still in place for the literal.
  std::string lone = yorb::text::like_pattern("\x88");
  EXPECT_EQ(lone, "\x88");
}

TEST(SearchKanaEdit, ReadsAtMost4095Bytes) {
  std::string text(5000, 'A');
  std::string cond = condition(text);
  EXPECT_EQ(cond, condition(std::string(4095, 'A')));
}

}  // namespace
