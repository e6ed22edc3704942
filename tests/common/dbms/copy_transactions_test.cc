// COPY ... FROM STDIN, transactions, inserts sent without waiting for their
// answers, and two connections on the same data.
#include <algorithm>

#include "common/dbms/pq.h"
#include "platform/win/messages.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/unanswered.h"
#include "tests/support/unawaited_batch.h"

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

namespace {

class DataTest : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    ASSERT_EQ(open(), 0) << message();
    testsupport::pg_exec("DROP TABLE IF EXISTS " + table);
    testsupport::pg_exec("CREATE TABLE " + table + " (k integer PRIMARY KEY, t text)");
  }
  void TearDown() override {
    block.reset();  // its locks go before the table does
    testsupport::pg_exec("DROP TABLE IF EXISTS " + table);
    DbmsTest::TearDown();
  }
  std::string count() { return testsupport::pg_exec("SELECT count(*) FROM " + table); }
  int32_t copy_rows(int first, int n) {
    int32_t s = call(DBMS_COPY_IN, "COPY " + table + " FROM STDIN", 5, rec::DB_COPY_IN);
    if (s) return s;
    for (int k = first; k < first + n; ++k) {
      s = call(DBMS_PUTLINE, std::to_string(k) + "\t\x83\x5C" + std::to_string(k) + "\n", 5, rec::DB_COPY_LINE);
      if (s) return s;
    }
    if ((s = call(DBMS_PUTLINE_ENDING, "", 5, rec::DB_COPY_DATA_END))) return s;
    return call(DBMS_ENDCOPY, "", 5, rec::DB_COPY_FINISH);
  }
};

TEST_F(DataTest, CopyOfThreeThousandRows) {
  EXPECT_EQ(copy_rows(1, 3000), 0) << message();
  EXPECT_EQ(count(), "3000");
  // Stored as the character ソ in the database's own encoding.
  EXPECT_EQ(testsupport::pg_exec("SELECT t = convert_from('\\x835c'::bytea, 'SJIS') || '2999' FROM " + table +
                                 " WHERE k = 2999"),
            "t");
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT t FROM " + table + " WHERE k = '2999'"), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"t=\x83\x5C" "2999"}));
  // The connection is ready for statements again.
  EXPECT_EQ(block->Status, 0);
}

TEST_F(DataTest, CopyWithADuplicateKeyGivesFiveAndNothingGoesIn) {
  ASSERT_EQ(copy_rows(1, 10), 0);
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(copy_rows(5, 10), rec::B_DUPLICATES_ERROR);
  EXPECT_EQ(count(), "10");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  duplicate key value", 0), 0u) << message();
  EXPECT_NE(message().find("\nPQendcopy()"), std::string::npos);
  block->ShowMessage = 0;
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT count(*) AS n FROM " + table), 0);
}

TEST_F(DataTest, CopyStartAndLineFailuresReportTheirForms) {
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK, pw::IDOK, pw::IDOK});
  EXPECT_EQ(call(DBMS_COPY_IN, "COPY dbms_missing FROM STDIN", 5, rec::DB_COPY_IN), rec::B_FILE_NOT_FOUND);
  EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  relation \"dbms_missing\" does not exist", 0), 0u) << message();
  // A line outside a copy.
  EXPECT_EQ(call(DBMS_PUTLINE, "1\tx\n", 5, rec::DB_COPY_LINE), rec::B_IO_ERROR);
  EXPECT_EQ(message().rfind("ErrorMSG=", 0), 0u);
  EXPECT_NE(message().find("\nPQputline(\"1\tx\n\")"), std::string::npos) << message();
  // A line the client library cannot send (injected: the server cannot be
  // made to refuse a buffered line).
  ASSERT_EQ(call(DBMS_COPY_IN, "COPY " + table + " FROM STDIN", 5, rec::DB_COPY_IN), 0);
  dbms::pq::inject_fault(dbms::pq::Call::PutCopyData, 1);
  EXPECT_NE(call(DBMS_PUTLINE, "1\tx\n", 5, rec::DB_COPY_LINE), 0);
  EXPECT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(call(DBMS_ENDCOPY, "", 5, rec::DB_COPY_FINISH), 0);
}

TEST_F(DataTest, EndCopyWhoseEndCannotBeSentFails) {
  ASSERT_EQ(call(DBMS_COPY_IN, "COPY " + table + " FROM STDIN", 5, rec::DB_COPY_IN), 0);
  ASSERT_EQ(call(DBMS_PUTLINE, "1\tx\n", 5, rec::DB_COPY_LINE), 0);
  dbms::pq::inject_fault(dbms::pq::Call::PutCopyEnd, 1);
  EXPECT_EQ(call(DBMS_ENDCOPY, "", 5, rec::DB_COPY_FINISH), rec::B_IO_ERROR);
  EXPECT_EQ(message().rfind("ErrorMSG=", 0), 0u);
  EXPECT_NE(message().find("\nPQendcopy()"), std::string::npos);
  EXPECT_EQ(call(DBMS_ENDCOPY, "", 5, rec::DB_COPY_FINISH), 0);
  EXPECT_EQ(count(), "1");
}

TEST_F(DataTest, CommitAndRollback) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('1', 'a')"), 0);
  EXPECT_EQ(count(), "0");  // not yet visible to others
  EXPECT_EQ(call(DBMS_END_TRANSACTION, "left alone"), 0);
  EXPECT_STREQ(block->SqlBuffer, "left alone");
  EXPECT_EQ(count(), "1");

  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('2', 'b')"), 0);
  block->TranError = 1;
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0);
  EXPECT_EQ(count(), "1");
  // The next BEGIN clears the flag, so this one commits.
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  EXPECT_EQ(block->TranError, 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('3', 'c')"), 0);
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0);
  EXPECT_EQ(count(), "2");
}

TEST_F(DataTest, FailedStatementInsideATransactionMakesTheCommitFail) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('1', 'a')"), 0);
  EXPECT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('1', 'again')"), rec::B_DUPLICATES_ERROR);
  EXPECT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('2', 'b')"), 74);  // B_AUTOMATIC_TRANSACTION_ABORT
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 74);  // B_AUTOMATIC_TRANSACTION_ABORT
  EXPECT_EQ(message(), "PQexec(\"END;\")\nROLLBACK");
  EXPECT_EQ(count(), "0");
  // The block is usable again.
  block->ShowMessage = 0;
  EXPECT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('2', 'b')"), 0);
}

// BEGIN is not waited for: its failure is reported (form C) when its answer
// comes with the next statement, which fails in its own right.
TEST_F(DataTest, FailedBeginIsReportedWithTheNextStatement) {
  testsupport::pg_exec("SELECT pg_terminate_backend(" + std::to_string(block->BackendPid) + ", 10000)");
  block->TranError = 1;
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  EXPECT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  EXPECT_EQ(block->TranError, 0);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 95);  // B_SESSION_NO_LONGER_VALID
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text.rfind("PQexec(\"BEGIN\")\n", 0), 0u) << boxes.shown()[0].text;
  EXPECT_EQ(boxes.shown()[1].text.rfind("PQexec(\"END;\")\n", 0), 0u) << boxes.shown()[1].text;
}

// BEGIN and CLOSE travel with the statement after them; their answers are
// read in order and change nothing of what the statements do.
TEST_F(DataTest, StatementsNotWaitedForKeepTheirOrderAndEffect) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('7', 'x')"), 0);
  ASSERT_EQ(call(DBMS_QUERY_DECLARE_SELECT, "DECLARE piped CURSOR FOR SELECT k FROM " + table, 5), 0);
  EXPECT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE piped"), 0);
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 0);
  EXPECT_EQ(count(), "1");
  // A CLOSE that fails inside a transaction rolls it back at its END.
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('8', 'y')"), 0);
  EXPECT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE no_such_cursor"), 0);
  block->ShowMessage = 0;
  EXPECT_EQ(call(DBMS_END_TRANSACTION, ""), 74);  // B_AUTOMATIC_TRANSACTION_ABORT
  EXPECT_EQ(count(), "1");
  // Outside a transaction a failed CLOSE leaves the next statement alone.
  EXPECT_EQ(call(DBMS_CLOSE_CURSOR, "CLOSE no_such_cursor"), 0);
  EXPECT_EQ(call(DBMS_INSERT, "INSERT INTO " + table + " VALUES ('9', 'z')"), 0);
  EXPECT_EQ(count(), "2");
}

// A lost connection with messages on is fatal; with nobody to answer the
// box it ends the program with its failure code and one report, and the
// same holds for the record manager's error report the bridge asks for.
TEST_F(DataTest, FatalReportsEndWithNobodyToAnswer) {
  testsupport::pg_exec("SELECT pg_terminate_backend(" + std::to_string(block->BackendPid) + ", 10000)");
  block->ShowMessage = 1;
  testsupport::Unanswered lost = testsupport::run_unanswered(
      [&] { call(DBMS_QUERY_DECLARE_SELECT, "DECLARE lost CURSOR FOR SELECT 1", 5, rec::DB_DECLARE_CURSOR); });
  EXPECT_EQ(lost.exit_code, 1) << lost.head;
  EXPECT_LT(lost.bytes, 4096u) << lost.head;
  EXPECT_NE(lost.head.find("ErrorMSG="), std::string::npos) << lost.head;

  testsupport::Unanswered report = testsupport::run_unanswered([&] {
    block->Status = 4;
    DBMS_ERROR(0, "", msg.data(), block.get(), rec::DB_CALL_FUNCTION, 8, 0);
  });
  EXPECT_EQ(report.exit_code, 1) << report.head;
  EXPECT_LT(report.bytes, 4096u) << report.head;
}

TEST_F(DataTest, AnAbortAfterALostServerNamesTheLoss) {
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", 'v')"), 0);
  }
  ASSERT_GT(dbms::pq::unawaited_count(block->PgConn), 0u);
  testsupport::pg_exec("SELECT pg_terminate_backend(" + std::to_string(block->BackendPid) + ", 10000)");
  block->TranError = 1;
  EXPECT_NE(call(DBMS_END_TRANSACTION, ""), 0);
  std::string said(msg.data());
  EXPECT_NE(said.find("ABORT;"), std::string::npos) << said;
  EXPECT_EQ(said.find("pipeline mode"), std::string::npos) << said;
  EXPECT_NE(said.find("terminat"), std::string::npos) << said;
  EXPECT_EQ(count(), "0");
}

TEST_F(DataTest, TwoConnectionsSeeEachOthersCommittedRows) {
  auto other = dbmstest::make_block(testsupport::pg_env().host);
  ASSERT_EQ(open(other.get()), 0);
  auto run = [&](DbmsBlock* b, auto fn, const std::string& text) {
    sql(text, b);
    return fn(0, "c", msg.data(), b, 0, 1, 1);
  };
  ASSERT_EQ(run(block.get(), DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(run(block.get(), DBMS_INSERT, "INSERT INTO " + table + " VALUES ('1', 'one')"), 0);
  EXPECT_EQ(run(other.get(), DBMS_GET_EQUAL, "SELECT t FROM " + table + " WHERE k = '1'"), rec::B_KEY_NOT_FOUND);
  ASSERT_EQ(run(block.get(), DBMS_END_TRANSACTION, ""), 0);
  EXPECT_EQ(run(other.get(), DBMS_GET_EQUAL, "SELECT t FROM " + table + " WHERE k = '1'"), 0);
  EXPECT_EQ(dbmstest::row_strings(other->SqlBuffer), (std::vector<std::string>{"t=one"}));
  ASSERT_EQ(run(other.get(), DBMS_UPDATE, "UPDATE " + table + " SET t = 'uno'"), 0);
  EXPECT_EQ(run(block.get(), DBMS_GET_EQUAL, "SELECT t FROM " + table + " WHERE k = '1'"), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"t=uno"}));
}

TEST_F(DataTest, TableLockOfAnotherConnectionIsBusy) {
  auto other = dbmstest::make_block(testsupport::pg_env().host);
  ASSERT_EQ(open(other.get()), 0);
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_QUERY_LOCK_TABLE, "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE;"), 0);
  sql("", other.get());
  ASSERT_EQ(DBMS_BEGIN_TRANSACTION(0, "c", msg.data(), other.get(), 19, 0, 0), 0);
  sql("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE NOWAIT;", other.get());
  EXPECT_EQ(DBMS_QUERY_LOCK_TABLE(0, "c", msg.data(), other.get(), rec::DB_LOCK_TABLE, 5, 1), rec::B_FILE_IN_USE);
}

// A semicolon inside a literal keeps a statement one statement; two
// statements, or quoting the check cannot follow, run at once. Values all
// quoted go as parameters of a prepared statement, byte for byte.
TEST_F(DataTest, UnawaitedOneStatementGoesUnawaitedOthersRunAtOnce) {
  struct Case {
    std::string values;
    std::size_t outstanding;  // 0: run at once; 2: prepared and run
  } cases[] = {
      {" (1, 'a;b');", 1},
      {" (2, 'it''s; so')  ;  ", 1},
      {" (3, 'x'); INSERT INTO " + table + " VALUES (4, 'y')", 0},
      {" (5, $$c;d$$)", 0},
      {" (6, 'e') -- ;", 0},
      {"( '7', 'q''t\\;');", 2},
      {"( '8', '')", 2},
  };
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  ASSERT_EQ(call(DBMS_READ_UNAWAITED, ""), 0);  // BEGIN's answer
  for (const Case& c : cases) {
    ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES" + c.values), 0) << c.values;
    EXPECT_EQ(dbms::pq::unawaited_count(block->PgConn), c.outstanding) << c.values;
    ASSERT_EQ(call(DBMS_READ_UNAWAITED, ""), 0) << c.values;
  }
  // Mixed in one batch: a plain text between two prepared runs replaces
  // the unnamed statement, which the next run prepares again.
  ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES( '9', 'p')"), 0);
  ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES (10, 'r')"), 0);
  ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES( '11', 's')"), 0);
  ASSERT_EQ(call(DBMS_READ_UNAWAITED, ""), 0) << message();
  ASSERT_EQ(call(DBMS_END_TRANSACTION, ""), 0) << message();
  EXPECT_EQ(testsupport::pg_exec("SELECT string_agg(k || '=' || t, '|' ORDER BY k) FROM " + table),
            "1=a;b|2=it's; so|3=x|4=y|5=c;d|6=e|7=q't\\;|8=|9=p|10=r|11=s");
}

TEST_F(DataTest, UnawaitedAnswersAreReadAtEachBatchEndAndTheFirstFailureIsReported) {
  testsupport::UnawaitedBatchOf batch(1000);
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
  std::size_t most = 0;
  for (int k = 1; k <= 2500; ++k) {
    // Key 1200 again at 1700: the failure shows at the next batch end.
    int key = k == 1700 ? 1200 : k;
    block->ShowMessage = 1;
    ScriptedBoxes boxes({pw::IDOK});
    int32_t s = call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES (" + std::to_string(key) + ", 'v')");
    most = std::max(most, dbms::pq::unawaited_count(block->PgConn));
    if (k < 1700) {
      ASSERT_EQ(s, 0) << k;
      continue;
    }
    if (s == 0) continue;
    EXPECT_EQ(s, rec::B_DUPLICATES_ERROR);
    EXPECT_LE(k, 2000);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(message().rfind("ErrorMSG=ERROR:  duplicate key value", 0), 0u) << message();
    EXPECT_NE(message().find("\nPQexec(\"INSERT INTO " + table + " VALUES (1200, 'v')\")"), std::string::npos)
        << message();
    break;
  }
  EXPECT_LE(most, 1000u);
  EXPECT_GE(most, 999u);
  block->ShowMessage = 0;
  block->TranError = 1;
  call(DBMS_END_TRANSACTION, "");
  EXPECT_EQ(count(), "0");
}

// Unless a test sets smaller ones, a batch ends at 16,000 statements or
// once its statements hold 8 MiB of text, whichever comes first.
TEST_F(DataTest, UnawaitedBatchesEndAtSixteenThousandStatementsOrEightMebibytes) {
  struct Case {
    std::size_t text_bytes;
    int inserts;
    std::size_t most;  // outstanding statements seen at most
  } cases[] = {
      {1, 16500, 15999},
      {100000, 200, 83},  // 84 statements of 100,0xx bytes pass 8,388,608
  };
  for (const Case& c : cases) {
    ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0);
    ASSERT_EQ(call(DBMS_READ_UNAWAITED, ""), 0);  // BEGIN's answer
    const std::string text(c.text_bytes, 'x');
    std::size_t most = 0;
    for (int k = 1; k <= c.inserts; ++k) {
      ASSERT_EQ(call(DBMS_INSERT_UNAWAITED, "INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", '" + text + "')"),
                0)
          << k;
      most = std::max(most, dbms::pq::unawaited_count(block->PgConn));
    }
    ASSERT_EQ(call(DBMS_READ_UNAWAITED, ""), 0) << message();
    ASSERT_EQ(call(DBMS_END_TRANSACTION, ""), 0) << message();
    EXPECT_EQ(most, c.most) << c.text_bytes;
    EXPECT_EQ(count(), std::to_string(c.inserts));
    testsupport::pg_exec("DELETE FROM " + table);
  }
}

}  // namespace
