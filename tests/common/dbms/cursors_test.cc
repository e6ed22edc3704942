// Kept results and cursors: selected results handed out by index, cursors
// fetched in batches, all rows of a query at once.
#include <cstring>

#include "platform/win/messages.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

namespace {

class CursorTest : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    ASSERT_EQ(open(), 0) << message();
  }

  // Declares a cursor over `n` numbered rows and fetches it with the given
  // batch size until a call hands out nothing; returns the rows handed out
  // and the CursorState seen after each fetch that read a batch.
  std::vector<std::string> drain(int n, uint32_t batch, std::vector<int>* states = nullptr, int* calls = nullptr) {
    EXPECT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
    EXPECT_EQ(
        call(DBMS_QUERY_DECLARE_SELECT,
             "DECLARE c1 CURSOR FOR SELECT g AS n FROM generate_series(1, " + std::to_string(n) + ") g ORDER BY g", 3,
             rec::DB_DECLARE_CURSOR),
        0)
        << message();
    EXPECT_EQ(block->RowCount[3], 0u);
    EXPECT_EQ(block->CursorState[3], 0);
    std::vector<std::string> got;
    int made = 0;
    const std::string fetch = batch ? "FETCH " + std::to_string(batch) + " FROM c1" : "FETCH 7 FROM c1";
    while (true) {
      sql(fetch);
      ++made;
      EXPECT_EQ(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, 3, 1, batch), 0) << message();
      if (states) states->push_back(block->CursorState[3]);
      if (block->RowCount[3] == 0) break;
      got.push_back(rows().at(0));
      if (made > n + 10) break;
    }
    EXPECT_EQ(call(DBMS_QUERY_CLEAR, "", 3), 0);
    EXPECT_EQ(block->CursorResult[3], nullptr);
    EXPECT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c1", 3), 0);
    EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0);
    if (calls) *calls = made;
    return got;
  }

  static std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("n=" + std::to_string(i));
    return v;
  }
};

TEST_F(CursorTest, FortyFiveRowsInBatchesOfTwenty) {
  std::vector<int> states;
  int calls = 0;
  EXPECT_EQ(drain(45, 20, &states, &calls), numbered(45));
  EXPECT_EQ(calls, 46);
  EXPECT_EQ(states[0], 1);   // first batch of 20
  EXPECT_EQ(states[20], 1);  // second
  EXPECT_EQ(states[40], 2);  // third, short: the last
  EXPECT_EQ(states[45], 2);  // the 46th call fetches nothing more
}

TEST_F(CursorTest, ExactMultipleFetchesOneEmptyBatch) {
  int calls = 0;
  std::vector<int> states;
  EXPECT_EQ(drain(40, 20, &states, &calls), numbered(40));
  EXPECT_EQ(calls, 41);
  EXPECT_EQ(states[40], 1);  // the empty batch is not a short one
}

TEST_F(CursorTest, BatchSizeZeroFetchesUntilAnEmptyBatch) {
  int calls = 0;
  EXPECT_EQ(drain(16, 0, nullptr, &calls), numbered(16));
  EXPECT_EQ(calls, 17);
}

TEST_F(CursorTest, DeclarationFailureWithFunctionZeroGivesOneAndFormF) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  block->ShowMessage = 1;
  block->RowCount[3] = 4;
  block->CursorState[3] = 2;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(call(DBMS_QUERY_DECLARE_SELECT, "DECLARE c1 CURSOR FOR SELECT * FROM dbms_missing", 3, 0),
            rec::B_INVALID_OPERATION);
  EXPECT_EQ(block->RowCount[3], 0u);
  EXPECT_EQ(block->CursorState[3], 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK | pw::MB_ICONEXCLAMATION);  // through OkMessageBox
  EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  relation \"dbms_missing\" does not exist", 0), 0u) << message();
  EXPECT_NE(message().find("\nStatus=7"), std::string::npos);
}

TEST_F(CursorTest, DeclarationFailureOtherwiseIsFatal) {
  EXPECT_EXIT(
      {
        own_connection();
        block->ShowMessage = 1;
        ScriptedBoxes boxes({pw::IDCANCEL});
        call(DBMS_QUERY_DECLARE_SELECT, "DECLARE c1 CURSOR FOR SELECT * FROM dbms_missing", 3, rec::DB_DECLARE_CURSOR);
      },
      ::testing::ExitedWithCode(1), "");
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  EXPECT_EQ(
      call(DBMS_QUERY_DECLARE_SELECT, "DECLARE c1 CURSOR FOR SELECT * FROM dbms_missing", 3, rec::DB_DECLARE_CURSOR),
      rec::B_FILE_NOT_FOUND);
  EXPECT_EQ(block->PgConn, nullptr);
}

TEST_F(CursorTest, FetchFailureCountsAsAnEmptyBatch) {
  sql("FETCH 20 FROM no_such_cursor");
  EXPECT_NE(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, 0, 1, 20), 0);
  EXPECT_EQ(block->RowCount[0], 0u);
  EXPECT_EQ(block->CursorState[0], 1);
  EXPECT_EQ(block->PgConn, nullptr);
}

TEST_F(CursorTest, SelectedResultIsHandedOutByIndex) {
  EXPECT_EQ(call(DBMS_QUERY_SELECT, "SELECT g AS n, 'v' || g AS convert_v FROM generate_series(1, 3) g ORDER BY g", 7),
            0);
  EXPECT_EQ(block->RowCount[7], 3u);
  ASSERT_NE(block->CursorResult[7], nullptr);
  EXPECT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), rec::DB_KEPT_ROW, 7, 1, 2), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"n=3", "v3"}));
  EXPECT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), rec::DB_KEPT_ROW, 7, 1, 0), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"n=1", "v1"}));
  // Indexes outside the result and an empty slot fail cleanly.
  for (int32_t bad : {3, -1, 1 << 30}) {
    EXPECT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), rec::DB_KEPT_ROW, 7, 1, bad), rec::B_END_OF_FILE)
        << bad;
    EXPECT_EQ(block->SqlBuffer[0], '\0');
  }
  EXPECT_EQ(call(DBMS_QUERY_CLEAR, "", 7), 0);
  EXPECT_EQ(block->CursorResult[7], nullptr);
  EXPECT_EQ(block->RowCount[7], 3u);
  EXPECT_EQ(DBMS_QUERY_SELECT_GET(0, "c", msg.data(), block.get(), rec::DB_KEPT_ROW, 7, 1, 0),
            rec::B_INVALID_POSITIONING);
}

TEST_F(CursorTest, FileNoOutsideTheArraysIsRefused) {
  for (int16_t file : {int16_t{501}, int16_t{-1}}) {
    EXPECT_EQ(call(DBMS_QUERY_SELECT, "SELECT 1", file), 11);  // B_INVALID_FILE_NAME
    sql("FETCH 1 FROM c");
    EXPECT_EQ(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, file, 1, 1), 11);  // B_INVALID_FILE_NAME
  }
  // The keyed read still runs; it only has no count slot to fill.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT 1 AS one", 501), 0);
}

TEST_F(CursorTest, AnyQueryTuplesGivesAllRowsOneAfterAnother) {
  EXPECT_EQ(call(DBMS_ANY_QUERY_TUPLES, "SELECT g AS a, g * 2 AS b FROM generate_series(1, 3) g ORDER BY g", 4), 0);
  EXPECT_EQ(block->RowCount[4], 3u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"a=1", "b=2", "a=2", "b=4", "a=3", "b=6"}));
  EXPECT_EQ(block->CursorResult[4], nullptr);
  // Too many rows for SqlBuffer: refused whole, nothing half written.
  EXPECT_EQ(call(DBMS_ANY_QUERY_TUPLES, "SELECT repeat('x', 100) AS a FROM generate_series(1, 2000)", 4),
            rec::B_DATA_BUFFER_ERROR);
  EXPECT_EQ(block->SqlBuffer[0], '\0');
  EXPECT_EQ(block->RowCount[4], 0u);
  EXPECT_EQ(block->CursorResult[4], nullptr);
}

// Only what was written is cleared before a row is handed out, and the
// buffer reads as if it had been cleared whole: nothing of a longer row or
// of a longer statement before it stays behind the RowText.
TEST_F(CursorTest, TheBufferBehindARowIsZeroAsIfClearedWhole) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_QUERY_DECLARE_SELECT,
                 "DECLARE c2 CURSOR FOR SELECT repeat('x', (g * 797) % 3000) AS t FROM generate_series(1, 40) g "
                 "ORDER BY g",
                 3, rec::DB_DECLARE_CURSOR),
            0)
      << message();
  int handed = 0;
  for (int i = 0; i < 60; ++i) {
    // The caller writes its statement as callers do: the text and its NUL,
    // nothing behind; every third one is long (blanks the server ignores).
    std::string fetch = "FETCH 3 FROM c2" + std::string(i % 3 == 0 ? 5000 : 0, ' ');
    std::memcpy(block->SqlBuffer, fetch.c_str(), fetch.size() + 1);
    ASSERT_EQ(DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, 3, 1, 3), 0) << message();
    if (block->RowCount[3] == 0) break;
    ++handed;
    const char* p = block->SqlBuffer;
    while (*p) p += std::strlen(p) + 1;  // the strings, then the empty one
    const size_t end = static_cast<size_t>(p - block->SqlBuffer) + 1;
    for (size_t at = end; at < sizeof block->SqlBuffer; ++at)
      ASSERT_EQ(block->SqlBuffer[at], 0) << "row " << handed << " byte " << at;
  }
  EXPECT_EQ(handed, 40);
  EXPECT_EQ(call(DBMS_QUERY_CLEAR, "", 3), 0);
  EXPECT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE c2", 3), 0);
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0);
}

}  // namespace
