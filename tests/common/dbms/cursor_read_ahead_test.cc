// A cursor walk of the suite's own code: its next batch is fetched while
// the caller works through this one, and the caller still sees every row
// once, in order, from the cursor it declared. Nothing else reads ahead.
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
  // Starts a walk that takes its batches with `fetch`.
  void walk(const std::string& fetch = "FETCH 20 FROM c1") {
    ASSERT_EQ(DBMS_WALK_BEGIN(0, "c", msg.data(), block.get(), 0, kSlot, 1, fetch.c_str()), 0) << message();
    walk_fetch = fetch;
  }
  void walk_end() { EXPECT_EQ(DBMS_WALK_END(0, "c", msg.data(), block.get(), 0, kSlot, 1), 0) << message(); }
  void declare(const std::string& query, const std::string& name = "c1") {
    ASSERT_EQ(call(DBMS_WALK_DECLARE, "DECLARE " + name + " CURSOR FOR " + query, kSlot, rec::DB_DECLARE_CURSOR), 0)
        << message();
  }
  // One row of the cursor as the walk hands it out; "" when none.
  std::string next(uint32_t batch = 20) {
    sql(walk_fetch);
    EXPECT_EQ(DBMS_WALK_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, kSlot, 1, batch), 0)
        << message();
    return block->RowCount[kSlot] == 0 ? "" : rows().at(0);
  }
  // The same through the layer's own fetch, which reads nothing ahead.
  std::string next_plain(const std::string& fetch = "FETCH 20 FROM c1", uint32_t batch = 20) {
    sql(fetch);
    EXPECT_EQ(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, kSlot, 1, batch), 0)
        << message();
    return block->RowCount[kSlot] == 0 ? "" : rows().at(0);
  }
  void drop(const std::string& what) { ASSERT_EQ(call(DBMS_UPDATE, "DROP " + what), 0) << message(); }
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
  std::string walk_fetch;
};

TEST_F(ReadAheadTest, TheNextBatchIsFetchedBeforeItIsAskedAndEveryRowComesOnce) {
  const std::string seq = table + "_s";
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE SEQUENCE " + seq), 0) << message();
  begin();
  walk("FETCH 20 FROM c1");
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
  walk_end();
  end();
  drop("SEQUENCE " + seq);
}

TEST_F(ReadAheadTest, StatementsBetweenBatchesLeaveTheWalkWhole) {
  begin();
  walk();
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
  walk_end();
  drop("TABLE " + table);
  end();
}

TEST_F(ReadAheadTest, ACursorDeclaredAgainUnderTheSameNameStartsFresh) {
  begin();
  walk();
  declare("SELECT g AS n FROM generate_series(1, 40) g ORDER BY g");
  ASSERT_EQ(next(), "n=1");
  walk_end();
  ASSERT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c1", kSlot), 0) << message();
  end();
  begin();
  walk();
  declare("SELECT g AS n FROM generate_series(101, 140) g ORDER BY g");
  EXPECT_EQ(next(), "n=101");
  walk_end();
  end();
  // Declared again in the same transaction after a CLOSE, over fewer rows
  // than a batch.
  begin();
  walk();
  declare("SELECT g AS n FROM generate_series(1, 40) g ORDER BY g");
  ASSERT_EQ(next(), "n=1");
  walk_end();
  ASSERT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c1", kSlot), 0) << message();
  walk();
  declare("SELECT g AS n FROM generate_series(201, 210) g ORDER BY g");
  std::vector<std::string> got;
  for (std::string row; !(row = next()).empty();) got.push_back(row);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.front(), "n=201");
  walk_end();
  end();
}

TEST_F(ReadAheadTest, OneRowPerFetchStillGivesEveryRowOnce) {
  begin();
  walk("FETCH 1 FROM c1");
  declare("SELECT g AS n FROM generate_series(1, 30) g ORDER BY g");
  std::vector<std::string> got;
  for (std::string row; !(row = next(1)).empty();) got.push_back(row);
  expect_numbered(got, 30);
  walk_end();
  end();
}

TEST_F(ReadAheadTest, AFailedStatementDuringAWalkEndsItAsTheServerSays) {
  begin();
  walk();
  declare("SELECT g AS n FROM generate_series(1, 60) g ORDER BY g");
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(next(), "n=" + std::to_string(i));
  // The next batch was read ahead; the transaction then fails.
  ASSERT_NE(call(DBMS_ANY_QUERY_COMMAND, "SELECT 1 / 0", kSlot), 0);
  EXPECT_FALSE(dbms::pq::has_ahead(block->PgConn));
  sql(walk_fetch);
  EXPECT_NE(DBMS_WALK_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, kSlot, 1, 20), 0);
}

TEST_F(ReadAheadTest, OnlyAWalkReadsAhead) {
  begin();
  ASSERT_EQ(call(DBMS_QUERY_DECLARE_SELECT, "DECLARE c1 CURSOR FOR SELECT g AS n FROM generate_series(1, 45) g",
                 kSlot, rec::DB_DECLARE_CURSOR),
            0)
      << message();
  std::vector<std::string> got;
  for (std::string row; !(row = next_plain()).empty();) {
    got.push_back(row);
    EXPECT_FALSE(dbms::pq::has_ahead(block->PgConn)) << row;
  }
  expect_numbered(got, 45);
  end();
  begin();
  walk();
  declare("SELECT g AS n FROM generate_series(1, 45) g");
  EXPECT_EQ(next(), "n=1");
  EXPECT_TRUE(dbms::pq::has_ahead(block->PgConn));
  walk_end();
  EXPECT_FALSE(dbms::pq::has_ahead(block->PgConn));
  end();
}

TEST_F(ReadAheadTest, AWalkGetsItsFirstBatchWithItsDeclaration) {
  const std::string seq = table + "_s";
  ASSERT_EQ(call(DBMS_UPDATE, "CREATE SEQUENCE " + seq), 0) << message();
  begin();
  walk();
  declare("SELECT nextval('" + seq + "') AS n FROM generate_series(1, 30)");
  // The first batch was read with the declaration, before any fetch.
  EXPECT_EQ(other("SELECT last_value FROM " + seq), "20");
  std::vector<std::string> got;
  for (std::string row; !(row = next()).empty();) got.push_back(row);
  expect_numbered(got, 30);
  walk_end();
  end();
  // Walked with another FETCH.
  begin();
  walk("FETCH 7 FROM c1");
  declare("SELECT g AS n FROM generate_series(1, 30) g ORDER BY g");
  got.clear();
  for (std::string row; !(row = next(7)).empty();) got.push_back(row);
  expect_numbered(got, 30);
  walk_end();
  end();
  // A text of more than one statement runs on its own.
  begin();
  walk("FETCH 7 FROM c1");
  declare("SELECT g AS n FROM generate_series(1, 30) g ORDER BY g; SET LOCAL search_path TO public");
  EXPECT_EQ(next(7), "n=1");
  walk_end();
  end();
  drop("SEQUENCE " + seq);
}

}  // namespace
