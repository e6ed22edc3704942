// Statement functions against the test cluster: each record operation's
// SQL and RowText, and what each failure returns and shows.
#include "platform/win/messages.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

namespace {

// Sends real SQL through the exports and checks four results of each call: the returned status,
// the row count of the given file number, the RowText left in SqlBuffer and the message. SetUp
// opens the connection and creates a table named after the test, so tests do not share rows.
// Statements go through call(), which places the text in SqlBuffer first; the answer then
// overwrites it. Checks that must not depend on the block's connection use testsupport::pg_exec.
// Failures that end the program run in a child with a connection of its own.
class StatementTest : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    ASSERT_EQ(open(), 0) << message();
    // A run that broke off may have left the table behind, and the CREATE below would then fail.
    ASSERT_EQ(call(DBMS_ANY_QUERY_COMMAND, "DROP TABLE IF EXISTS " + table), 0) << message();
    ASSERT_EQ(call(DBMS_CREATE, "CREATE TABLE " + table +
                                    " (f01001 integer PRIMARY KEY, f01002 char(4), convert_f01003 text, exflag integer)"),
              0)
        << message();
  }
  void TearDown() override {
    block.reset();  // its locks go before the table does
    // Some tests end with the block's connection closed, so the table is dropped through a
    // connection other than the block's.
    testsupport::pg_exec("DROP TABLE IF EXISTS " + table);
    DbmsTest::TearDown();
  }
  // Key 12 with text ab stores 12, ab, c12 and 0; the third value lets a test see which row its
  // convert_ column came from.
  int32_t insert(int key, const std::string& text) {
    return call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('" + std::to_string(key) + "', '" + text + "', 'c" +
                                 std::to_string(key) + "', '0');");
  }
  // Counted outside the block's connection, so rows of a transaction still open there would not be
  // included.
  std::string count() { return testsupport::pg_exec("SELECT count(*) FROM " + table); }
  HWND owner() { return pw::create_window({.class_name = "Frame"}); }
};

TEST_F(StatementTest, RecordOperationsRunTheirSqlAndHandBackRowText) {
  EXPECT_EQ(call(DBMS_CREATE_INDEX, "CREATE INDEX " + table + "_i2 ON " + table + " (f01002);"), 0) << message();
  EXPECT_EQ(insert(12, "ab"), 0) << message();
  EXPECT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " (f01001, exflag) VALUES ('13', '0');"), 0);

  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT * FROM " + table + " WHERE f01001 = '12';", 1), 0) << message();
  EXPECT_EQ(block->RowCount[1], 1u);
  // char(4) pads ab with two blanks. A column whose name starts with convert_ comes back as its
  // bare value, without a name or equals sign.
  EXPECT_EQ(rows(), (std::vector<std::string>{"f01001=12", "f01002=ab  ", "c12", "exflag=0"}));
  // A null field: the name and an empty value.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT f01001, f01002 FROM " + table + " WHERE f01001 = '13';", 1), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"f01001=13", "f01002="}));
  // The strings end with an empty one and the rest of the buffer is zero.
  EXPECT_EQ(block->SqlBuffer[10 + 8], '\0');
  EXPECT_EQ(block->SqlBuffer[sizeof block->SqlBuffer - 1], '\0');

  EXPECT_EQ(call(DBMS_UPDATE, "UPDATE " + table + " SET exflag = '7';", 2), 0);
  // The file number of the call picks the RowCount entry; without a WHERE both rows are changed.
  EXPECT_EQ(block->RowCount[2], 2u);
  EXPECT_EQ(call(DBMS_DELETE, "DELETE FROM " + table + " WHERE f01001 = '13';", 3), 0);
  EXPECT_EQ(block->RowCount[3], 1u);
  // A read that runs well but finds nothing is a status of its own, not a success with zero rows.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT * FROM " + table + " WHERE f01001 = '13';", 1), rec::B_KEY_NOT_FOUND);
  EXPECT_EQ(block->RowCount[1], 0u);

  // Never analysed: the estimate -1 counts as no rows; after ANALYZE the count.
  const std::string stat = "SELECT reltuples FROM pg_class WHERE relname = '" + table + "';";
  EXPECT_EQ(call(DBMS_STAT, stat, 4), 0);
  EXPECT_EQ(block->RowCount[4], 0u);
  EXPECT_EQ(call(DBMS_QUERY_VACUUM_ANALYZE, "VACUUM ANALYZE " + table + ";"), 0) << message();
  EXPECT_EQ(call(DBMS_STAT, stat, 4), 0);
  EXPECT_EQ(block->RowCount[4], 1u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"reltuples=1"}));

  EXPECT_EQ(call(DBMS_FUNCTION, "SELECT upper('ab') AS convert_up, 2 AS two;"), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"AB", "two=2"}));
  EXPECT_EQ(call(DBMS_DROP_INDEX, "DROP INDEX " + table + "_i2;"), 0);
  EXPECT_EQ(call(DBMS_DROP_TABLE, "DROP TABLE " + table + ";"), 0);
}

TEST_F(StatementTest, ShiftJisTextComesBackUnchanged) {
  // ソ and 表 carry 0x5C as their second byte, ポ 0x7C; ｱ is one byte.
  const std::string text = "\x83\x5C\x95\x5C\x83\x7C\xB1";
  // The text is seven bytes but four characters, so char(4) would leave no blanks to count.
  EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "ALTER TABLE " + table + " ALTER f01002 TYPE char(8)"), 0);
  EXPECT_EQ(insert(1, text), 0) << message();
  // The text also stands in the WHERE clause, so it has to arrive at the server intact as well as
  // come back intact.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT f01002 FROM " + table + " WHERE f01002 = '" + text + "';"), 0);
  // char(8) counts characters: four, then four blanks.
  EXPECT_EQ(rows(), (std::vector<std::string>{"f01002=" + text + "    "}));
}

TEST_F(StatementTest, CurrentDateGivesServerDate) {
  std::string today = testsupport::pg_exec("SELECT to_char(CURRENT_DATE, 'YYYYMMDD')");
  EXPECT_EQ(call(DBMS_CURRENT_DATE, "SELECT CURRENT_DATE AS date;"), 0);
  // The date is handed back in msg as eight digits and in ServerDate as the same number: 5 January
  // 2024 would be 20240105 in both.
  EXPECT_EQ(message(), today);
  EXPECT_EQ(block->ServerDate, std::stoul(today));
}

TEST_F(StatementTest, DuplicateInsertGivesStatusFiveAndShowsFormA) {
  ASSERT_EQ(insert(1, "a"), 0);
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(insert(1, "b"), rec::B_DUPLICATES_ERROR);
  EXPECT_EQ(block->Status, rec::B_DUPLICATES_ERROR);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK);
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
  // Only the start and the statement are compared; the server's own wording lies between them.
  EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  duplicate key value", 0), 0u) << message();
  EXPECT_NE(message().find("\nPQexec(\"INSERT INTO " + table), std::string::npos);
}

// Table of failing statements: each returns a non-zero status, and shows
// its form only with ShowMessage 1.
TEST_F(StatementTest, FailedStatementsReturnTheirStatus) {
  using Fn = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);
  // The status follows the SQLSTATE, not the kind of statement: a missing table is
  // B_FILE_NOT_FOUND, while a missing index has a different SQLSTATE and ends as B_IO_ERROR. The
  // message form depends on the export, as the last column shows.
  struct Case {
    const char* name;
    Fn fn;
    std::string sql;
    int16_t status;
    const char* starts;  // the message form
  } cases[] = {
      {"insert", DBMS_INSERT, "INSERT INTO " + table + " VALUES ('x')", rec::B_IO_ERROR, "ErrorMSG="},
      {"lock outside a transaction", DBMS_QUERY_LOCK_TABLE, "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE;",
       rec::B_IO_ERROR, "ErrorMSG="},
      {"delete", DBMS_DELETE, "DELETE FROM dbms_missing;", rec::B_FILE_NOT_FOUND, "PQexec(\"DELETE"},
      {"create index", DBMS_CREATE_INDEX, "CREATE INDEX dbms_x ON dbms_missing (a);", rec::B_FILE_NOT_FOUND,
       "PQexec(\"CREATE INDEX"},
      {"drop table", DBMS_DROP_TABLE, "DROP TABLE dbms_missing;", rec::B_FILE_NOT_FOUND, "PQexec(\"DROP"},
      {"drop index", DBMS_DROP_INDEX, "DROP INDEX dbms_missing;", rec::B_IO_ERROR, "PQexec(\"DROP"},
      {"command", DBMS_ANY_QUERY_COMMAND, "CREATE TABLE " + table + " (a int);", 59 /* B_FILE_ALREADY_EXISTS */,
       "error\nPQexec(\"CREATE TABLE"},
      {"stat", DBMS_STAT, "SELECT nothing FROM pg_class;", rec::B_IO_ERROR, "error\nPQexec(\"SELECT"},
      {"function", DBMS_FUNCTION, "SELECT dbms_no_function();", rec::B_IO_ERROR, "error\nPQexec(\"SELECT"},
  };
  for (auto& c : cases) {
    // Each statement runs twice, first quietly and then with its box. A failed statement leaves
    // nothing behind, so the second run fails in the same way.
    block->ShowMessage = 0;
    {
      ScriptedBoxes silent;
      EXPECT_EQ(call(c.fn, c.sql, 5), c.status) << c.name << ": " << message();
      EXPECT_EQ(block->Status, c.status) << c.name;
    }
    block->ShowMessage = 1;
    ScriptedBoxes boxes({pw::IDOK});
    EXPECT_EQ(call(c.fn, c.sql, 5), c.status) << c.name;
    EXPECT_EQ(boxes.shown().size(), c.starts ? 1u : 0u) << c.name;
    if (c.starts) {
      EXPECT_EQ(message().rfind(c.starts, 0), 0u) << c.name << ": " << message();
    }
  }
  EXPECT_EQ(block->RowCount[5], 0u);
  // None of these failures costs the connection; the block is still marked connected.
  EXPECT_EQ(block->ConnStatus, 0);
}

TEST_F(StatementTest, FailedKeyedReadGivesFourAndFormD) {
  block->ShowMessage = 1;
  // Set to a value other than zero so that the check below proves the failed read writes it.
  block->RowCount[1] = 3;
  ScriptedBoxes boxes({pw::IDOK});
  // A missing table makes a keyed read say that the key was not found, where DBMS_DELETE would
  // return B_FILE_NOT_FOUND.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT * FROM dbms_missing;"), rec::B_KEY_NOT_FOUND);
  EXPECT_EQ(block->RowCount[1], 0u);
  EXPECT_EQ(message().rfind("error\nPQexec(\"SELECT * FROM dbms_missing;\")\nERROR:  relation", 0), 0u) << message();
}

TEST_F(StatementTest, KeyedReadOnALostConnectionReportsTheLostServerNotAMissingRow) {
  ASSERT_EQ(insert(7, "row"), 0);
  const std::string read = "SELECT * FROM " + table + " WHERE f01001 = '7';";
  ASSERT_EQ(call(DBMS_GET_EQUAL, read), 0);
  // The second argument makes the server wait up to ten seconds for the backend to end, so the
  // next read cannot still reach it.
  testsupport::pg_exec("SELECT pg_terminate_backend(" + std::to_string(block->BackendPid) + ", 10000)");
  // The first read meets the ended backend, the later ones a dead
  // connection: none of them may say the row is gone.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(call(DBMS_GET_EQUAL, read), 95) << "attempt " << attempt;  // B_SESSION_NO_LONGER_VALID
    EXPECT_EQ(block->ConnStatus, 1) << "attempt " << attempt;
  }
  // The block is marked unconnected, so the caller's open brings it back.
  ASSERT_EQ(open(), 0) << message();
  // The row is still there, which shows that only the connection had been lost.
  EXPECT_EQ(call(DBMS_GET_EQUAL, read), 0);
  EXPECT_EQ(block->ConnStatus, 0);
  // With no connection at all the read says so too.
  DBMS_CLOSE(0, "c", msg.data(), block.get(), 1, 0, 0);
  // A closed block gives B_FILE_NOT_OPEN, as distinct from the 95 of a connection that broke.
  EXPECT_EQ(call(DBMS_GET_EQUAL, read), rec::B_FILE_NOT_OPEN);
}

TEST_F(StatementTest, VacuumInsideATransactionGivesTwo) {
  // The text may be empty because the export puts its own BEGIN into SqlBuffer.
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(call(DBMS_QUERY_VACUUM_ANALYZE, "VACUUM ANALYZE;"), rec::B_IO_ERROR);
  EXPECT_EQ(message().rfind("PQexec(\"VACUUM ANALYZE;\")\nERROR:  VACUUM cannot run inside a transaction block", 0), 0u)
      << message();
}

TEST_F(StatementTest, UpdateFailureWithoutOwnerClosesTheConnectionAndReturnsAStatus) {
  ASSERT_EQ(insert(1, "a"), 0);
  ASSERT_EQ(insert(2, "b"), 0);
  block->ShowMessage = 1;
  ScriptedBoxes silent;
  // Setting both keys to 1 makes them collide. With no owner window there is no box even with
  // ShowMessage 1, but the connection is closed.
  EXPECT_EQ(call(DBMS_UPDATE, "UPDATE " + table + " SET f01001 = '1';", 2), rec::B_DUPLICATES_ERROR);
  EXPECT_EQ(block->PgConn, nullptr);
  EXPECT_EQ(block->ConnStatus, 1);
  EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  duplicate key value", 0), 0u) << message();
  // This 7 is libpq's result status PGRES_FATAL_ERROR, not the record status 5 that the call
  // returns.
  EXPECT_NE(message().find("\nStatus=7\nPQexec(\"UPDATE"), std::string::npos);
  // Later statements fail on the closed block until it is opened again.
  block->ShowMessage = 0;
  EXPECT_EQ(insert(3, "c"), rec::B_FILE_NOT_OPEN);
  ASSERT_EQ(open(), 0);
  // The failed update was undone as a whole and the refused insert never ran, so key 3 is still
  // free.
  EXPECT_EQ(insert(3, "c"), 0);
}

TEST_F(StatementTest, UpdateFailureWithOwnerEndsTheProgram) {
  block->ShowMessage = 1;
  HWND frame = owner();
  // With an owner window the failed update ends the program instead. The child's own_connection
  // makes a fresh block with ShowMessage 0, so the flag is set again inside.
  EXPECT_EXIT(
      {
        own_connection();
        block->ShowMessage = 1;
        ScriptedBoxes boxes({pw::IDCANCEL});
        call(DBMS_UPDATE, "UPDATE dbms_missing SET a = '1';", 1, 3, frame);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(StatementTest, CreateFailureIsFatalOrAStatus) {
  // SetUp has already created this table, so the statement fails in the child and in the parent
  // alike.
  const std::string bad = "CREATE TABLE " + table + " (a int);";
  EXPECT_EXIT(
      {
        own_connection();
        block->ShowMessage = 1;
        ScriptedBoxes boxes({pw::IDCANCEL});
        call(DBMS_CREATE, bad);
      },
      ::testing::ExitedWithCode(1), "");
  // ShowMessage is still 0 in the parent, so the failure comes back as a status; the connection is
  // closed all the same.
  EXPECT_EQ(call(DBMS_CREATE, bad), 59);  // B_FILE_ALREADY_EXISTS
  EXPECT_EQ(block->PgConn, nullptr);
}

TEST_F(StatementTest, DuplicateIgnoredInsideATransactionKeepsTheTransaction) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, "anything"), 0);
  EXPECT_STREQ(block->SqlBuffer, "BEGIN");
  block->ShowMessage = 1;
  {
    ScriptedBoxes silent;
    const std::string row1 = "INSERT INTO " + table + " VALUES ('1', 'a', 'x', '0');";
    EXPECT_EQ(call(DBMS_INSERT_DUP_IGNORE, row1), 0);
    EXPECT_EQ(call(DBMS_INSERT_DUP_IGNORE, row1), 0);  // the duplicate: silent
    // PostgreSQL refuses further statements after an error inside a transaction, so this insert
    // works only if the duplicate left no error behind.
    EXPECT_EQ(insert(2, "b"), 0) << message();
    EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0) << message();
  }
  EXPECT_EQ(count(), "2");
  // Outside a transaction too; other failures are shown.
  ScriptedBoxes boxes({pw::IDOK});
  // Key 2 was committed above, so this is a duplicate as well.
  EXPECT_EQ(call(DBMS_INSERT_DUP_IGNORE, "INSERT INTO " + table + " VALUES ('2');"), 0);
  EXPECT_EQ(boxes.shown().size(), 0u);
  // A value that is no integer is not a duplicate, so it keeps its status and its box.
  EXPECT_EQ(call(DBMS_INSERT_DUP_IGNORE, "INSERT INTO " + table + " VALUES ('x');"), rec::B_IO_ERROR);
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(StatementTest, StatementWithoutEndInSqlBufferFailsCleanly) {
  std::memset(block->SqlBuffer, 'x', sizeof block->SqlBuffer);
  // The buffer is filled to its last byte with no terminator, so the export has to notice this
  // before treating it as a string. The connection stays open.
  EXPECT_EQ(DBMS_INSERT(0, "c", msg.data(), block.get(), 2, 1, 1), rec::B_DATA_BUFFER_ERROR);
  EXPECT_EQ(message().rfind("ErrorMSG=statement does not end", 0), 0u);
  EXPECT_EQ(block->PgConn != nullptr, true);
}

TEST_F(StatementTest, RowTextTooLongForSqlBufferFailsCleanly) {
  // "big=" takes 4 bytes and the two ends take 2, so 163835 characters need 163841 bytes, one more
  // than fit. The buffer is left empty rather than holding a cut row.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT repeat('x', 163835) AS big;"), rec::B_DATA_BUFFER_ERROR);
  EXPECT_EQ(block->SqlBuffer[0], '\0');
  // Just fitting: "big=" + value + NUL + the final empty string.
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT repeat('x', 163834) AS big;"), 0);
  EXPECT_EQ(rows()[0].size(), 163838u);
}

}  // namespace
