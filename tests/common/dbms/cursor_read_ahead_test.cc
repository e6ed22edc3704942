// A cursor's next batch is fetched while the caller works through this
// one, and the caller still sees every row once, in order, from the cursor
// it declared.
#include <time.h>

#include <cstring>

#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

constexpr int16_t kSlot = 3;

class ReadAheadTest : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    ASSERT_EQ(open(), 0) << message();
  }

  void begin() { ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message(); }
  void end() { ASSERT_EQ(call(DBMS_END_TRANSACTION, ""), 0) << message(); }
  void declare(const std::string& query, const std::string& name = "c1") {
    ASSERT_EQ(call(DBMS_QUERY_DECLARE_SELECT, "DECLARE " + name + " CURSOR FOR " + query, kSlot,
                   rec::DB_DECLARE_CURSOR),
              0)
        << message();
  }
  // One row of the cursor as the walk hands it out; "" when none.
  std::string next(const std::string& fetch = "FETCH 20 FROM c1", uint32_t batch = 20) {
    sql(fetch);
    EXPECT_EQ(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, kSlot, 1, batch), 0)
        << message();
    return block->RowCount[kSlot] == 0 ? "" : rows().at(0);
  }
  // The first value of a query run on a connection of its own.
  std::string other(const std::string& query) {
    if (!second) {
      second = dbmstest::make_block(testsupport::pg_env().host);
      EXPECT_EQ(open(second.get()), 0);
    }
    sql(query, second.get());
    EXPECT_EQ(DBMS_QUERY_SELECT(0, "c", msg.data(), second.get(), 0, 1, 1), 0) << message();
    sql("", second.get());
    EXPECT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), second.get(), 0, 1, 1, 0), 0) << message();
    std::string row = dbmstest::row_strings(second->SqlBuffer).at(0);
    return row.substr(row.find('=') + 1);
  }

  static void expect_numbered(const std::vector<std::string>& got, size_t n) {
    ASSERT_EQ(got.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], "n=" + std::to_string(i + 1));
  }

  dbmstest::BlockPtr second;
};

TEST_F(ReadAheadTest, TheNextBatchIsFetchedBeforeItIsAskedAndEveryRowComesOnce) {
  const std::string seq = table + "_s";
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE SEQUENCE " + seq), 0) << message();
  begin();
  declare("SELECT nextval('" + seq + "') AS n FROM generate_series(1, 50)");
  ASSERT_EQ(next(), "n=1");
  // The server's second batch moves the sequence on while the caller is
  // still at its first row (a sequence is seen outside the transaction).
  const time_t deadline = time(nullptr) + 20;
  std::string last;
  while ((last = other("SELECT last_value FROM " + seq)) != "40" && time(nullptr) < deadline) {
  }
  EXPECT_EQ(last, "40");
  std::vector<std::string> got{"n=1"};
  for (std::string row; !(row = next()).empty();) got.push_back(row);
  expect_numbered(got, 50);
  end();
}

TEST_F(ReadAheadTest, StatementsBetweenBatchesLeaveTheWalkWhole) {
  begin();
  declare("SELECT g AS n FROM generate_series(1, 45) g ORDER BY g");
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE TEMP TABLE " + table + " (v int)"), 0) << message();
  std::vector<std::string> got;
  for (std::string row; !(row = next()).empty();) {
    got.push_back(row);
    // Another statement on the same connection, with and without a result.
    ASSERT_EQ(call(DBMS_UPDATE, "INSERT INTO " + table + " VALUES (1)"), 0) << message();
    ASSERT_EQ(call(DBMS_QUERY_SELECT, "SELECT count(*) FROM " + table, 4), 0) << message();
  }
  expect_numbered(got, 45);
  end();
}

TEST_F(ReadAheadTest, ACursorDeclaredAgainUnderTheSameNameStartsFresh) {
  begin();
  declare("SELECT g AS n FROM generate_series(1, 40) g ORDER BY g");
  ASSERT_EQ(next(), "n=1");
  ASSERT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c1", kSlot), 0) << message();
  end();
  begin();
  declare("SELECT g AS n FROM generate_series(101, 140) g ORDER BY g");
  EXPECT_EQ(next(), "n=101");
  end();
  // Declared again in the same transaction after a CLOSE.
  begin();
  declare("SELECT g AS n FROM generate_series(1, 40) g ORDER BY g");
  ASSERT_EQ(next(), "n=1");
  ASSERT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c1", kSlot), 0) << message();
  declare("SELECT g AS n FROM generate_series(201, 240) g ORDER BY g");
  EXPECT_EQ(next(), "n=201");
  end();
}

TEST_F(ReadAheadTest, AnotherFetchOfTheCursorStartsWhereTheCallerStands) {
  begin();
  declare("SELECT g AS n FROM generate_series(1, 60) g ORDER BY g");
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(next(), "n=" + std::to_string(i));
  // Not the walk's FETCH: rows 21-25, not those behind the batch read ahead.
  ASSERT_EQ(call(DBMS_QUERY_SELECT, "FETCH 5 FROM c1", 4), 0) << message();
  sql("");
  ASSERT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), 0, 4, 1, 0), 0) << message();
  EXPECT_EQ(rows().at(0), "n=21");
  ASSERT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), 0, 4, 1, 4), 0) << message();
  EXPECT_EQ(rows().at(0), "n=25");
  EXPECT_EQ(next(), "n=26");
  end();
}

TEST_F(ReadAheadTest, RowsOfALockingCursorAreNotReadBeforeTheyAreAsked) {
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE TABLE " + table + " AS SELECT g FROM generate_series(1, 60) g"), 0)
      << message();
  struct Case {
    const char* clause;
    bool ahead;
  };
  for (const Case& c : {Case{"", true}, Case{" FOR UPDATE", false}, Case{" for no key update", false},
                        Case{" FOR SHARE", false}, Case{" FOR KEY SHARE", false}}) {
    begin();
    declare("SELECT g AS n FROM " + table + " ORDER BY g" + c.clause);
    EXPECT_EQ(next(), "n=1") << c.clause;
    EXPECT_EQ(dbms::pq::has_ahead(block->PgConn), c.ahead) << c.clause;
    end();
  }
  ASSERT_EQ(call(DBMS_UPDATE, "DROP TABLE " + table), 0) << message();
}

TEST_F(ReadAheadTest, ACursorWalkedBeforeGetsItsFirstBatchWithItsDeclaration) {
  const std::string seq = table + "_s";
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE SEQUENCE " + seq), 0) << message();
  begin();
  declare("SELECT g AS n FROM generate_series(1, 5) g");
  ASSERT_EQ(next(), "n=1");
  end();
  begin();
  declare("SELECT nextval('" + seq + "') AS n FROM generate_series(1, 30)");
  // The first batch was read with the declaration, before any fetch.
  EXPECT_EQ(other("SELECT last_value FROM " + seq), "20");
  std::vector<std::string> got;
  for (std::string row; !(row = next()).empty();) got.push_back(row);
  expect_numbered(got, 30);
  end();
  // Walked with another FETCH this time: it starts at the first row.
  begin();
  declare("SELECT g AS n FROM generate_series(1, 30) g ORDER BY g");
  got.clear();
  for (std::string row; !(row = next("FETCH 7 FROM c1", 7)).empty();) got.push_back(row);
  expect_numbered(got, 30);
  end();
  // A text of more than one statement runs as it always did.
  begin();
  declare("SELECT g AS n FROM generate_series(1, 30) g ORDER BY g; SET LOCAL search_path TO public");
  EXPECT_EQ(next("FETCH 7 FROM c1", 7), "n=1");
  end();
}

}  // namespace
