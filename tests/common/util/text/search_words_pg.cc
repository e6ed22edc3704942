// The search condition on the product's kind of database (EUC_JP, client
// encoding SJIS): it finds every spelling of a stored name, and typed quotes,
// backslashes and wildcards neither break the statement nor widen the match.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <set>
#include <vector>

#include "common/util/text/search_words.h"
#include "common/util/text/stored_text.h"
#include "tests/support/pg_env.h"

namespace {

class SearchOnDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    m_conn = PQconnectdb(testsupport::pg_conninfo().c_str());
    ASSERT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
    ASSERT_EQ(PQsetClientEncoding(m_conn, "SJIS"), 0);
    // One table per test: CTest runs the tests side by side.
    m_table = std::string("text_search_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    exec("DROP TABLE IF EXISTS " + m_table);
    exec("CREATE TABLE " + m_table + " (id int, f02003 char(20))");
    for (size_t i = 0; i < names().size(); ++i) {
      std::vector<char> stored(2 * 20 + 1);
      CharGene(names()[i], stored.data(), 20);
      exec("INSERT INTO " + m_table + " VALUES (" + std::to_string(i) + ", '" + stored.data() + "')");
    }
  }

  void TearDown() override {
    exec("DROP TABLE IF EXISTS " + m_table);
    PQfinish(m_conn);
  }

  static const std::vector<const char*>& names() {
    static const std::vector<const char*> n = {"ﾌﾞﾚｰｷﾊﾟｯﾄﾞ", "ブレーキパッド", "O'Brien", "50%OFF_\\", "ｸﾗｯﾁ\t板",
                                               // 髙橋 (IBM row), ■, Ⅶ型 (NEC row 13), 髙田 (NEC-selected 髙)
                                               "\xFB\xFC\x8B\xB4", "\x81\xA1", "\x87\x5A\x8C\x5E", "\xEE\xE0\x93\x63"};
    return n;
  }

  void exec(const std::string& sql) {
    PGresult* r = PQexec(m_conn, sql.c_str());
    auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
  }

  // The ids of the names the condition finds.
  std::set<int> search(const std::string& typed) {
    std::vector<char> cond(64 * 1024);
    SearchKanaEdit(0, "", typed.c_str(), cond.data(), "f02003", 1);
    std::string sql = "SELECT id FROM " + m_table + " WHERE true" + cond.data();
    PGresult* r = PQexec(m_conn, sql.c_str());
    std::set<int> ids;
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) ids.insert(std::stoi(PQgetvalue(r, i, 0)));
    PQclear(r);
    return ids;
  }

  PGconn* m_conn = nullptr;
  std::string m_table;
};

TEST_F(SearchOnDatabase, FindsEverySpellingOfAWord) {
  EXPECT_EQ(search("ﾌﾞﾚｰｷ"), (std::set<int>{0, 1}));
  EXPECT_EQ(search("ぶれーき"), (std::set<int>{0, 1}));
  EXPECT_EQ(search("ﾌﾞﾚ-ｷ"), (std::set<int>{0, 1}));
  EXPECT_EQ(search("ﾌﾞﾚｰｷ,ﾊﾟｯﾄ"), (std::set<int>{0}));  // パッド is no パット
  EXPECT_EQ(search("ｸﾗｯﾁ"), (std::set<int>{4}));
  EXPECT_EQ(search("ﾌﾞﾚｰｷ,ｸﾗｯﾁ"), (std::set<int>{}));
}

TEST_F(SearchOnDatabase, TypedQuotesBackslashesAndWildcardsMatchThemselves) {
  EXPECT_EQ(search("O'B"), (std::set<int>{2}));
  EXPECT_EQ(search("'"), (std::set<int>{2}));
  EXPECT_EQ(search("%"), (std::set<int>{3}));
  EXPECT_EQ(search("_"), (std::set<int>{3}));
  EXPECT_EQ(search("\\"), (std::set<int>{3}));
  EXPECT_EQ(search("x'; DROP TABLE " + m_table + "; --"), (std::set<int>{}));
  EXPECT_EQ(search("ﾌﾞﾚｰｷ"), (std::set<int>{0, 1}));  // the table is still there
}

// A character is found under each of its codes; one that no stored text
// can hold finds nothing, least of all the character the server would
// make of its scrambled code (魵 0xFC41 would match ■).
TEST_F(SearchOnDatabase, FindsACharacterUnderEachOfItsCodesAndNoOther) {
  EXPECT_EQ(search("\xFB\xFC"), (std::set<int>{5, 8}));  // 髙, IBM row
  EXPECT_EQ(search("\xEE\xE0"), (std::set<int>{5, 8}));  // 髙, NEC-selected row
  EXPECT_EQ(search("\xFA\x50"), (std::set<int>{7}));     // Ⅶ, IBM row
  EXPECT_EQ(search("\x81\xA1"), (std::set<int>{6}));
  EXPECT_EQ(search("\xFC\x41"), (std::set<int>{}));
  EXPECT_EQ(search("\xFA\x49"), (std::set<int>{}));  // ⅹ
}

}  // namespace
