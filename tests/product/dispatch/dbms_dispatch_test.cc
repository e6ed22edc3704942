// The database dispatcher called as a program calls it: DBMS with a work
// area and one of its connection blocks, on the test cluster.
#include "product/tables/dispatch/dbms_dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/tables/dispatch/record_locks.h"
#include "tests/product/dispatch/dispatch_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using DbmsCalls = dispatchtest::ServerTest;
using dispatchtest::trimmed;
using productdb::WorkArea;
namespace pw = platform::win;

// Answers Cancel and shows the box's text on stderr, where a death test
// can see what ended the program.
class CancelAndPrint : public pw::AnswerSource {
 public:
  int answer(const pw::MessageBoxRequest& box) override {
    // FatalCalls expects this "box: " prefix in front of each message pattern, so the two have to
    // change together. The output must go to stderr because a death test matches nothing else.
    std::fprintf(stderr, "box: %s\n", box.text.c_str());
    return pw::IDCANCEL;
  }
};

// Clears the record first, so fields not named here go in as zero. Key and record get the same
// code, which lets a keyed call made right after an insert find that row without setting the key
// again. Names longer than their field are cut and still terminated.
void set_vehicle_maker(RecordArea& area, uint16_t code, const char* name, const char* kana) {
  area.File03.Record = F030Record{};
  area.File03.Record.f03001 = code;
  std::snprintf(area.File03.Record.f03002, sizeof area.File03.Record.f03002, "%s", name);
  std::snprintf(area.File03.Record.f03003, sizeof area.File03.Record.f03003, "%s", kana);
  area.File03.Key.f03001 = code;
}

// Inserts one vehicle maker through connection 1 of `work`.
int32_t insert_maker(const WorkArea& work, uint16_t code, const char* name, const char* kana) {
  // The record is filled in area 1 because call() uses connection 1 unless told otherwise; the
  // area and the connection number have to match.
  set_vehicle_maker(work.area(1), code, name, kana);
  return work.call(rec::B_INSERT, 3);
}

// One call that must end the program, with the text its box must show. Brackets and parentheses in
// the message need a doubled backslash, since the string is matched as a regular expression.
struct FatalCase {
  int32_t function_no;
  int32_t file_no;
  const char* message;  // ASCII part of the box's text, as a regex
};

// Failure output names the case.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << "function " << c.function_no << ", file " << c.file_no; }

class FatalCalls : public ::testing::TestWithParam<FatalCase> {};

// The FileNo check comes before the operation check, and only the low 8
// bits of FileNo count.
INSTANTIATE_TEST_SUITE_P(Dispatcher, FatalCalls,
                         ::testing::Values(FatalCase{5, 50, "FileNo .*\\[50\\] in DBMS\\(\\)"},
                                           FatalCase{5, 306, "FileNo .*\\[50\\] in DBMS\\(\\)"},
                                           FatalCase{205, 100, "FileNo .*\\[100\\] in DBMS\\(\\)"},
                                           FatalCase{16, 1, "DBMS FunctionNo Error\\[016\\]"},
                                           FatalCase{227, 1, "DBMS FunctionNo Error\\[227\\]"},
                                           FatalCase{44, 3, "DBMS FunctionNo Error\\[044\\]"},
                                           FatalCase{16, 0, "FileNo .*\\[0\\] in DBMS\\(\\)"},
                                           FatalCase{227, 0, "FileNo .*\\[0\\] in DBMS\\(\\)"}),
                         [](const ::testing::TestParamInfo<FatalCase>& info) {
                           // Test names may hold only letters and digits and must be unique in the
                           // suite, so each pair of function and file number may appear once in
                           // the list above.
                           return "Function" + std::to_string(info.param.function_no) + "File" +
                                  std::to_string(info.param.file_no);
                         });

// File 306 is 256 + 50, so its low 8 bits give 50 and the message reports [50], the same as for
// file 50. Functions 16 and 227 are listed with file 1 and with file 0: with 0 the FileNo message
// wins, which shows the order of the two checks.
TEST_P(FatalCalls, EndTheProgramWithTheirMessage) {
  // The threadsafe style starts the test program afresh for the child instead of carrying on from
  // a bare fork, so threads already running in the parent cannot upset it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FatalCase& c = GetParam();
  // The block runs in the child process, so the answer source set there does not reach other
  // tests. The work area is linked but never connected: the call has to end the program with code
  // 1 before it needs a server. Returning from DBMS would fail the test.
  EXPECT_EXIT(
      {
        pw::set_answer_source(std::make_shared<CancelAndPrint>());
        PCC* pcc = allocate_work_area();
        setup::link_control_blocks(*pcc);
        DBMS(pcc, 0, pcc->lpDbms1, c.function_no, c.file_no, 1, 0);
      },
      ::testing::ExitedWithCode(1), std::string("box: ") + c.message);
}

TEST(DispatcherChecks, OperationsThatNameNoTablePassWithFileZero) {
  for (int32_t fn : {0, -5, 1, 19, 20, 23, 24, 25, 26, 36, 39, 40, 41, 42, 48, 49})
    EXPECT_TRUE(dispatch::file_number_allowed(fn, 0)) << fn;
  for (int32_t fn : {2, 5, 205, 219, 15, 37, 46}) EXPECT_FALSE(dispatch::file_number_allowed(fn, 0)) << fn;
  // With an operation that needs a table, the range has a hole: 51 and 99 pass while 50 is
  // refused, so the check is more than an upper limit.
  EXPECT_TRUE(dispatch::file_number_allowed(5, 99));
  EXPECT_TRUE(dispatch::file_number_allowed(5, 51));
  EXPECT_FALSE(dispatch::file_number_allowed(5, 50));
}

// The condition lets a statement touch a row that is free (0) or held by the given session, here
// 7. It goes before the closing semicolon, followed by the optional tail, so the result is still
// one statement.
TEST(DispatcherChecks, HolderConditionGoesInFrontOfTheEnd) {
  auto block = std::make_unique<DbmsBlock>();
  std::strcpy(block->SqlBuffer, "UPDATE f030 SET exflag = '7' WHERE f03001 = '3';");
  ASSERT_TRUE(dispatch::add_holder_condition(*block, 7, " RETURNING *"));
  EXPECT_STREQ(block->SqlBuffer,
               "UPDATE f030 SET exflag = '7' WHERE f03001 = '3' AND exflag IN ('0', '7') RETURNING *;");
  // Without a closing semicolon there is no place to insert the condition: the function returns
  // false and must leave the text as it was.
  std::strcpy(block->SqlBuffer, "no end");
  EXPECT_FALSE(dispatch::add_holder_condition(*block, 7));
  EXPECT_STREQ(block->SqlBuffer, "no end");
}

TEST_F(DbmsCalls, ErrorReportReturnsZeroAndLeavesStatus) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  work.block(1)->ShowMessage = 0;
  // 77 is a marker that differs from the returned 0, so a call that stored its own result in
  // Status would be noticed.
  work.block(1)->Status = 77;
  EXPECT_EQ(work.call(-5, 3), 0);
  EXPECT_EQ(work.block(1)->Status, 77);
}

TEST_F(DbmsCalls, KeyedRecordsGoInComeBackChangeAndGo) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 3);
  RecordArea& area = work.area(1);
  ASSERT_EQ(insert_maker(work, 12, "トヨタ", "ﾄﾖﾀ"), 0);
  ASSERT_EQ(insert_maker(work, 13, "日産", "ﾆｯｻﾝ"), 0);

  // The record is wiped so that the values checked below must come from the server and not from
  // the inserts. The key is set as well, because the last insert left it at 13.
  area.File03.Record = F030Record{};
  area.File03.Key.f03001 = 12;
  ASSERT_EQ(work.call(rec::B_GET_EQUAL, 3), 0);
  EXPECT_EQ(area.File03.Record.f03001, 12);
  EXPECT_EQ(trimmed(area.File03.Record.f03002), "トヨタ");
  EXPECT_EQ(trimmed(area.File03.Record.f03003), "ﾄﾖﾀ");

  // Not found: 4, and the record keeps what it held.
  area.File03.Key.f03001 = 99;
  EXPECT_EQ(work.call(rec::B_GET_EQUAL, 3), rec::B_KEY_NOT_FOUND);
  EXPECT_EQ(trimmed(area.File03.Record.f03002), "トヨタ");

  area.File03.Key.f03001 = 12;
  // The record still holds row 12 from the successful read, since the failed one left it alone.
  // Changing the name here therefore sends the other fields back as they were.
  std::strcpy(area.File03.Record.f03002, "トヨタ自動車");
  ASSERT_EQ(work.call(rec::B_UPDATE, 3), 0);
  area.File03.Record = F030Record{};
  ASSERT_EQ(work.call(rec::B_GET_EQUAL, 3), 0);
  EXPECT_EQ(trimmed(area.File03.Record.f03002), "トヨタ自動車");

  // Updating a row that is not there changes nothing and is no error.
  area.File03.Key.f03001 = 55;
  EXPECT_EQ(work.call(rec::B_UPDATE, 3), 0);

  area.File03.Key.f03001 = 13;
  ASSERT_EQ(work.call(rec::B_DELETE, 3), 0);
  EXPECT_EQ(value("SELECT count(*) FROM f030;"), "1");
  // B_STAT returns its count through the block, in the RowCount slot of the file number. One of
  // the two rows is left after the delete.
  EXPECT_EQ(work.call(rec::B_STAT, 3), 0);
  EXPECT_EQ(work.block(1)->RowCount[3], 1u);
}

// A database-wide VACUUM meets tables that other tests drop at the same
// time; on a database of its own it meets only its own.
TEST_F(DbmsCalls, OperationsWithFileZeroReachTheWholeDatabase) {
  // The process id keeps test processes that run at the same time apart; the DROP below clears a
  // database left behind by an earlier process with the same id.
  const std::string own = "r77140_vacuum_" + std::to_string(getpid());
  testsupport::pg_exec("DROP DATABASE IF EXISTS " + own, "postgres");
  // template0 is needed because PostgreSQL refuses an encoding or locale that differs from the
  // template's when copying any other template.
  testsupport::pg_exec("CREATE DATABASE " + own + " ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0",
                       "postgres");
  // Drops the database even when an ASSERT leaves the test early. It is declared before the work
  // area, so it is destroyed after it, once the connection has been ended; FORCE ends any session
  // still there.
  struct Drop {
    std::string name;
    ~Drop() { testsupport::pg_exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", "postgres"); }
  } drop{own};
  WorkArea work;
  // The name has to be in the block before connect(), or the session would open on the configured
  // database instead.
  std::snprintf(work.block(1)->DbName, sizeof work.block(1)->DbName, "%s", own.c_str());
  ASSERT_EQ(work.connect(), 0);
  EXPECT_EQ(work.call(rec::B_BEGIN_TRANSACTION, 0, 0), 0);
  EXPECT_EQ(work.call(rec::B_END_TRANSACTION, 0, 0), 0);
  // PostgreSQL does not allow VACUUM inside a transaction block, so this call has to come after
  // the transaction has ended.
  EXPECT_EQ(work.call(rec::DB_VACUUM_ANALYZE, 0, 0), 0);
  EXPECT_STREQ(work.block(1)->SqlBuffer, "VACUUM ANALYZE;");
}

TEST_F(DbmsCalls, BiasedReadClaimsAFreeRowAndKeepsIt) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 3);
  ASSERT_EQ(insert_maker(work, 4, "マツダ", "ﾏﾂﾀﾞ"), 0);

  // The key is still 4 from the insert. A biased read writes the work area's session id into
  // exflag, where 0 means free, and reports the holder in RowExflag.
  ASSERT_EQ(work.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);
  EXPECT_EQ(value("SELECT exflag FROM f030 WHERE f03001 = 4;"), std::to_string(work.session_id()));
  EXPECT_EQ(work.block(1)->RowExflag, work.session_id());
  // Again: already this work area's.
  EXPECT_EQ(work.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);
  // Every connection of the work area holds the row as its own.
  ASSERT_EQ(work.connect(2), 0);
  // Each connection has its own record area, so the key has to be set again in area 2. The row was
  // claimed through connection 1, but the session id counts, not the connection.
  work.area(2).File03.Key.f03001 = 4;
  EXPECT_EQ(work.call(productdb::biased(rec::B_GET_EQUAL, rec::B_MULTI_NOWAIT_LOCK), 3, 1, 0, 2), 0);

  // An update with a bias keeps the lock; one without lets go.
  EXPECT_EQ(work.call(productdb::biased(rec::B_UPDATE, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);
  EXPECT_EQ(value("SELECT exflag FROM f030 WHERE f03001 = 4;"), std::to_string(work.session_id()));
  EXPECT_EQ(work.call(rec::B_UPDATE, 3), 0);
  EXPECT_EQ(value("SELECT exflag FROM f030 WHERE f03001 = 4;"), "0");
}

TEST_F(DbmsCalls, ARowHeldElsewhereIsRefusedWithItsMessageOverAnOwner) {
  WorkArea a, b;
  ASSERT_EQ(a.connect(), 0);
  ASSERT_EQ(b.connect(), 0);
  create_table(a, 3);
  ASSERT_EQ(insert_maker(a, 8, "スバル", "ｽﾊﾞﾙ"), 0);
  ASSERT_EQ(a.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);

  b.area(1).File03.Key.f03001 = 8;
  const HWND owner = 0x4070;  // the box only needs a handle to hang on
  // One answer is scripted for the one box expected. The count checked at the end of the test
  // shows that the later calls, made without an owner or with Extra set, added none.
  boxes->script().push(pw::IDOK);
  EXPECT_EQ(b.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3, 1, 0, 1, owner),
            rec::B_RECORD_IN_USE);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "ファイル(03)使用中です。");
  EXPECT_EQ(boxes->shown()[0].caption, "カデナ共通検索32");
  // Without an owner the refusal is silent; with Extra set the row is read
  // and left to its holder.
  EXPECT_EQ(b.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), rec::B_RECORD_IN_USE);
  // The arguments after the file are key number 1 and Extra 1. The call returns 0 although the row
  // is held, so a caller using Extra must not take 0 as proof that it has the lock.
  EXPECT_EQ(b.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3, 1, 1), 0);
  EXPECT_EQ(trimmed(b.area(1).File03.Record.f03002), "スバル");
  EXPECT_EQ(value("SELECT exflag FROM f030 WHERE f03001 = 8;"), std::to_string(a.session_id()));
  EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(DbmsCalls, ExclusiveRowsGive46UnlessExtraOrTheExclusiveWorkArea) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 3);
  ASSERT_EQ(insert_maker(work, 5, "ホンダ", "ﾎﾝﾀﾞ"), 0);
  // Marks the row exclusive by writing exflag 1 directly, past the dispatcher.
  value("UPDATE f030 SET exflag = 1 WHERE f03001 = 5;");

  // Unlike the refusal of a row held by another work area, this box appears even though the call
  // passes no owner window, so an answer has to be ready.
  boxes->script().push(pw::IDOK);
  EXPECT_EQ(work.call(rec::B_GET_EQUAL, 3), rec::B_ACCESS_DENIED);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "使用(排他制御)中です。");
  EXPECT_EQ(trimmed(work.area(1).File03.Record.f03002), "ホンダ");  // read all the same

  EXPECT_EQ(work.call(rec::B_GET_EQUAL, 3, 1, 1), 0);
  // An update would take the row from its exclusive user: refused.
  std::strcpy(work.area(1).File03.Record.f03002, "本田");
  boxes->script().push(pw::IDOK);
  EXPECT_EQ(work.call(rec::B_UPDATE, 3), rec::B_ACCESS_DENIED);
  EXPECT_EQ(value("SELECT exflag FROM f030 WHERE f03001 = 5;"), "1");

  // The work area of the exclusive user itself.
  for (int n = 1; n <= 3; ++n) work.block(n)->SessionId = 1;
  EXPECT_EQ(work.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);
  // The two boxes are those of the plain read and the refused update. The read with Extra and the
  // read by the exclusive session showed none.
  EXPECT_EQ(boxes->shown().size(), 2u);
}

TEST_F(DbmsCalls, ReleasingOneRowOrEveryRowOfTheWorkArea) {
  WorkArea a, b;
  ASSERT_EQ(a.connect(), 0);
  ASSERT_EQ(b.connect(), 0);
  create_table(a, 3);
  for (uint16_t code : {1, 2, 3}) {
    ASSERT_EQ(insert_maker(a, code, "x", "x"), 0);
  }
  for (uint16_t code : {1, 2}) {
    a.area(1).File03.Key.f03001 = code;
    ASSERT_EQ(a.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);
  }
  b.area(1).File03.Key.f03001 = 3;
  ASSERT_EQ(b.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 3), 0);

  // The key of a still names row 2, yet rows 1 and 2 are both freed: this operation goes by the
  // session id, not by the key. Row 3 stays locked because b holds it, hence false,false,true.
  EXPECT_EQ(a.call(rec::DB_UNLOCK_OWN_RECORDS, 3), 0);
  EXPECT_EQ(value("SELECT string_agg((exflag <> 0)::text, ',' ORDER BY f03001) FROM f030;"), "false,false,true");

  b.area(1).File03.Key.f03001 = 3;
  EXPECT_EQ(b.call(rec::DB_UNLOCK_RECORD, 3), 0);
  EXPECT_EQ(value("SELECT count(*) FROM f030 WHERE exflag <> 0;"), "0");
}

TEST_F(DbmsCalls, CursorOnATableAboveElevenWorksInSlotZero) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 12);
  for (uint32_t code : {7u, 9u}) {
    work.area(1).File12.Record = F120Record{};
    work.area(1).File12.Record.f12001 = code;
    std::snprintf(work.area(1).File12.Record.f12002, 11, "code %u", code);
    ASSERT_EQ(work.call(rec::B_INSERT, 12), 0);
  }
  // A cursor declared without WITH HOLD lives only as long as its transaction, so the declare,
  // fetches and close all have to lie between begin and end.
  ASSERT_EQ(work.call(rec::B_BEGIN_TRANSACTION, 0, 0), 0);
  ASSERT_EQ(work.call_text("DECLARE c12 CURSOR FOR SELECT * FROM f120 ORDER BY f12001", rec::DB_DECLARE_CURSOR, 12), 0);
  std::vector<uint32_t> codes;
  // Each call hands one row to the record although the text says FETCH 10: the first gives 7, the
  // second 9, and the third finds RowCount[0] at 0 and leaves the loop. The limit of five stops a
  // cursor that never reports its end.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(work.call_text("FETCH 10 FROM c12;", rec::DB_FETCH_CURSOR, 12, 1, 10), 0);
    if (work.block(1)->RowCount[0] == 0) break;
    codes.push_back(work.area(1).File12.Record.f12001);
    EXPECT_EQ(trimmed(work.area(1).File12.Record.f12002), "code " + std::to_string(codes.back()));
  }
  EXPECT_EQ(codes, (std::vector<uint32_t>{7, 9}));
  // The count for table 12 went to slot 0, so code that reads a cursor's progress for such a table
  // must not look in the slot of its file number.
  EXPECT_EQ(work.block(1)->RowCount[12], 0u);
  EXPECT_EQ(work.call(rec::DB_RELEASE_RESULT, 12), 0);
  EXPECT_EQ(work.call_text("CLOSE c12;", rec::DB_CLOSE_CURSOR, 12), 0);
  EXPECT_EQ(work.call(rec::B_END_TRANSACTION, 0, 0), 0);
}

// The kept SELECT runs in the order of the key (extra 2: descending) and
// keeps the result; the kept row is row `extra` of it, into the record. A LIMIT stays behind the added ORDER BY.
TEST_F(DbmsCalls, KeptResultInKeyOrderHandsOutRowsIntoTheRecord) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 3);
  // The rows go in as 13, 12, 15 so that insertion order differs from key order both ways. With
  // LIMIT 2 the sorted result is 12, 13, while the first two rows inserted would give 13, 12.
  ASSERT_EQ(insert_maker(work, 13, "日産", "ﾆｯｻﾝ"), 0);
  ASSERT_EQ(insert_maker(work, 12, "トヨタ", "ﾄﾖﾀ"), 0);
  ASSERT_EQ(insert_maker(work, 15, "マツダ", "ﾏﾂﾀﾞ"), 0);
  RecordArea& area = work.area(1);
  struct Case {
    const char* sql;
    int32_t direction;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"SELECT * FROM f030", 1, {12, 13, 15}},
      {"SELECT * FROM f030", 2, {15, 13, 12}},
      {"SELECT * FROM f030 WHERE f03001 <> 13", 2, {15, 12}},
      {"SELECT * FROM f030 LIMIT 2", 1, {12, 13}},
  };
  // Indexed by maker code, so the array must reach past the highest code used, 15.
  const char* names[16] = {};
  names[12] = "トヨタ", names[13] = "日産", names[15] = "マツダ";
  for (const Case& c : cases) {
    // The direction travels as Extra. After the call SqlBuffer holds the statement with its ORDER
    // BY added, which the next check reads; call_text writes the caller's text afresh for each
    // case.
    ASSERT_EQ(work.call_text(c.sql, rec::DB_KEEP_SELECT, 3, 1, c.direction), 0) << c.sql;
    EXPECT_NE(std::string(work.block(1)->SqlBuffer).find(c.direction == 2 ? "DESC" : "ASC"), std::string::npos)
        << work.block(1)->SqlBuffer;
    ASSERT_EQ(work.block(1)->RowCount[3], c.codes.size()) << c.sql;
    for (size_t row = 0; row < c.codes.size(); ++row) {
      area.File03.Record = F030Record{};
      // Rows count from 0, so a result of three rows has rows 0 to 2 and asking for row 3 is
      // already past the end.
      ASSERT_EQ(work.call(rec::DB_KEPT_ROW, 3, 1, static_cast<int32_t>(row)), 0) << c.sql << " row " << row;
      EXPECT_EQ(area.File03.Record.f03001, c.codes[row]) << c.sql << " row " << row;
      EXPECT_EQ(trimmed(area.File03.Record.f03002), names[c.codes[row]]) << c.sql << " row " << row;
    }
    // Past the last row: end of file, and the record keeps the last row.
    EXPECT_EQ(work.call(rec::DB_KEPT_ROW, 3, 1, static_cast<int32_t>(c.codes.size())), rec::B_END_OF_FILE) << c.sql;
    EXPECT_EQ(area.File03.Record.f03001, c.codes.back()) << c.sql;
  }
  // Rows may be taken in any order while the result is kept.
  ASSERT_EQ(work.call_text("SELECT * FROM f030", rec::DB_KEEP_SELECT, 3, 1, 1), 0);
  ASSERT_EQ(work.call(rec::DB_KEPT_ROW, 3, 1, 2), 0);
  EXPECT_EQ(area.File03.Record.f03001, 15);
  ASSERT_EQ(work.call(rec::DB_KEPT_ROW, 3, 1, 0), 0);
  EXPECT_EQ(area.File03.Record.f03001, 12);
  // Released: nothing is kept any more.
  ASSERT_EQ(work.call(rec::DB_RELEASE_RESULT, 3), 0);
  EXPECT_EQ(work.call(rec::DB_KEPT_ROW, 3, 1, 0), rec::B_INVALID_POSITIONING);
}

TEST_F(DbmsCalls, CopyLinesInsertRecords) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  create_table(work, 5);
  // The order is fixed: start the copy, send one line per record, mark the end of the data, then
  // finish. The rows are looked at only after the last step has succeeded.
  ASSERT_EQ(work.call(rec::DB_COPY_IN, 5), 0);
  EXPECT_EQ(work.block(1)->SqlBuffer[0], '\0');
  for (uint32_t n : {11u, 22u}) {
    work.area(1).File05.Record = F050Record{};
    work.area(1).File05.Record.f05008 = n;
    std::strcpy(work.area(1).File05.Record.f05002, "AB-123");
    ASSERT_EQ(work.call(rec::DB_COPY_LINE, 5), 0);
  }
  ASSERT_EQ(work.call(rec::DB_COPY_DATA_END, 5), 0);
  ASSERT_EQ(work.call(rec::DB_COPY_FINISH, 5), 0);
  EXPECT_EQ(value("SELECT string_agg(f05008::text, ',' ORDER BY f05000) FROM f050;"), "11,22");
  // f05000 was left at 0 in both records, yet key 2 finds the second one: the table numbers the
  // rows itself, in the order the lines were sent.
  work.area(1).File05.Key.f05000 = 2;
  ASSERT_EQ(work.call(rec::B_GET_EQUAL, 5), 0);
  EXPECT_EQ(trimmed(work.area(1).File05.Record.f05002), "AB-123");
}

TEST_F(DbmsCalls, TerminateOfAClosedConnectionKeepsTheLastStatus) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  // Ending an open connection returns 1 and sets ConnStatus to 1, where 0 means connected. A
  // second call has nothing to end and hands back whatever Status holds, shown by the 9 planted in
  // between.
  EXPECT_EQ(work.call(rec::A_TERMINATE, 0, 0), 1);
  EXPECT_EQ(work.block(1)->ConnStatus, 1);
  work.block(1)->Status = 9;
  EXPECT_EQ(work.call(rec::A_TERMINATE, 0, 0), 9);
}

// A connection the server ended: the next statement marks the block
// unconnected, and terminating it still lets the connection go.
TEST_F(DbmsCalls, TerminateFinishesAConnectionTheServerLost) {
  WorkArea work;
  ASSERT_EQ(work.connect(), 0);
  // The second argument makes the server wait up to 10000 milliseconds for the session to be gone,
  // so the next statement meets a dead connection and not one about to die. The query runs on a
  // connection of its own.
  value("SELECT pg_terminate_backend(" + std::to_string(work.block(1)->BackendPid) + ", 10000);");
  work.area(1).File03.Key.f03001 = 1;
  // This local script hides the fixture's member of the same name, and the checks below look at
  // this one.
  testsupport::ScriptedBoxes boxes({platform::win::IDOK});
  EXPECT_EQ(work.call(rec::B_GET_EQUAL, 3), 95);  // B_SESSION_NO_LONGER_VALID
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("SELECT * FROM f030"), std::string::npos);
  EXPECT_EQ(work.block(1)->ConnStatus, 1);
  EXPECT_EQ(work.call(rec::A_TERMINATE, 0, 0), 95);
  // The connection object has to be released by this explicit call: the work area's destructor
  // skips blocks whose ConnStatus is not 0, as here.
  EXPECT_EQ(work.block(1)->PgConn, nullptr);
}

TEST_F(DbmsCalls, ABlockOfAnotherWorkAreaIsRefused) {
  WorkArea work, other;
  // Neither work area is connected, so the refusal comes from comparing the block with the work
  // area and needs no server. The code is returned and also stored in the Status of the block
  // passed in, although that block belongs to the other work area.
  EXPECT_EQ(DBMS(work.pcc(), 0, other.block(1), rec::B_STAT, 3, 1, 0), rec::B_INVALID_OPERATION);
  EXPECT_EQ(other.block(1)->Status, rec::B_INVALID_OPERATION);
}

}  // namespace
