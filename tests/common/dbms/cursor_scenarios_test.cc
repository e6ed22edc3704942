// Cursor walks through the record layer's exports answer as the server
// answers them: each scenario runs through plain libpq on a connection of
// its own, then through DBMS_ with the ordinary fetch (DBMS_QUERY_FETCH)
// and with the product's walk (DBMS_WALK_FETCH, its rows read from the
// result), and the three must agree statement for statement: the same
// rows, a failure where libpq fails, the same transaction state after a
// walk stopped early. The server computes a FETCH's rows whole before it
// sends one, so a batch that meets a failing row fails whole on every road.
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/dbms/walk_fetch.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

using FetchExport = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t, uint32_t);

enum class Kind { Command, Declare, Fetch, DupIgnore, Unawaited, EndBackend };
struct Step {
  Kind kind;
  std::string sql;
  int16_t slot = 3;  // the FileNo a cursor's batches are kept under
};
// What one statement gave: its rows' first values, and whether it failed
// (behind them, for a FETCH read row by row).
struct Answer {
  bool failed = false;
  std::vector<std::string> rows;
};

std::string shown(const Answer& a) {
  std::string out = "[";
  for (const std::string& r : a.rows) out += r + " ";
  return out + "]" + (a.failed ? " failed" : "");
}

Step cmd(const std::string& sql) { return {Kind::Command, sql}; }
Step declare(const std::string& query, const std::string& how = "CURSOR", const std::string& name = "c1") {
  return {Kind::Declare, "DECLARE " + name + " " + how + " FOR " + query};
}
Step fetch(const std::string& sql, int16_t slot = 3) { return {Kind::Fetch, sql, slot}; }
// An INSERT through DBMS_INSERT_DUP_IGNORE (a duplicate is ignored).
Step dup_ignore(const std::string& sql) { return {Kind::DupIgnore, sql}; }
// An INSERT through DBMS_INSERT_UNAWAITED (its answer comes later).
Step unawaited(const std::string& sql) { return {Kind::Unawaited, sql}; }
Step end_backend() { return {Kind::EndBackend, ""}; }

const std::string k30 = "SELECT g FROM generate_series(1, 30) g";
const std::string k40 = "SELECT g FROM generate_series(1, 40) g";
const std::string k60 = "SELECT g FROM generate_series(1, 60) g";
// Rows past the 20th need a second each: a timeout stops them.
const std::string kSlowPast20 = "SELECT g, pg_sleep(CASE WHEN g > 20 THEN 1 ELSE 0 END) FROM generate_series(1, 30) g";
// Row 25 divides by zero.
const std::string kFailsAt25 = "SELECT g, 1 / (g - 25) FROM generate_series(1, 30) g";
// Row 2 divides by zero: the first batch meets it after one row.
const std::string kFailsAt2 = "SELECT g, 1 / (g - 2) FROM generate_series(1, 30) g";
// The scenarios' own table: one unique key, 7 stored.
const std::string kTable = "walk_keys";
const std::string kMakeTable = "CREATE TEMP TABLE " + kTable + " (k int PRIMARY KEY)";
const std::string kInsert7 = "INSERT INTO " + kTable + " VALUES (7)";
const std::string kInsertNull = "INSERT INTO " + kTable + " VALUES (NULL)";

struct Scenario {
  const char* what;
  std::vector<Step> steps;
};

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      {"plain walk", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"),
                      fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"ROLLBACK TO a SAVEPOINT before the DECLARE",
       {cmd("BEGIN"), cmd("SAVEPOINT s"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("ROLLBACK TO SAVEPOINT s"),
        fetch("FETCH 20 FROM c1")}},
      {"ROLLBACK TO a SAVEPOINT after the DECLARE",
       {cmd("BEGIN"), declare(k60), cmd("SAVEPOINT s"), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"),
        cmd("ROLLBACK TO SAVEPOINT s"), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"a duplicate ignored between batches",
       {cmd(kMakeTable), cmd("BEGIN"), cmd(kInsert7), declare(k60), fetch("FETCH 20 FROM c1"), dup_ignore(kInsert7),
        fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"a duplicate ignored before the first FETCH",
       {cmd(kMakeTable), cmd("BEGIN"), cmd(kInsert7), declare(k30), dup_ignore(kInsert7), fetch("FETCH 20 FROM c1"),
        fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"a failed unawaited INSERT between batches",
       {cmd(kMakeTable), cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1"), unawaited(kInsertNull),
        fetch("FETCH 20 FROM c1")}},
      {"a failed statement", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("SELECT 1 / 0"),
                              fetch("FETCH 20 FROM c1")}},
      {"SET LOCAL statement_timeout before a slow batch",
       {cmd("BEGIN"), declare(kSlowPast20), fetch("FETCH 20 FROM c1"), cmd("SET LOCAL statement_timeout = '200ms'"),
        fetch("FETCH 20 FROM c1")}},
      {"a slow batch nobody asked for", {cmd("BEGIN"), cmd("SET LOCAL statement_timeout = '300ms'"),
                                         declare(kSlowPast20), fetch("FETCH 20 FROM c1"),
                                         cmd("SET LOCAL search_path TO public"), cmd("END")}},
      {"an early stop with a failing row behind",
       {cmd("BEGIN"), declare(kFailsAt25), fetch("FETCH 20 FROM c1"), cmd("SET LOCAL search_path TO public"),
        cmd("CLOSE c1"), cmd("END")}},
      {"the failing row fetched", {cmd("BEGIN"), declare(kFailsAt25), fetch("FETCH 20 FROM c1"),
                                   fetch("FETCH 20 FROM c1")}},
      {"a batch that meets its failure in the middle", {cmd("BEGIN"), declare(kFailsAt25),
                                                         fetch("FETCH 30 FROM c1")}},
      {"a batch that meets its failure behind its first row",
       {cmd("BEGIN"), declare(kFailsAt2), fetch("FETCH 20 FROM c1")}},
      {"a batch that meets its failure at its first row",
       {cmd("BEGIN"), declare(kFailsAt25), fetch("FETCH 24 FROM c1"), fetch("FETCH 20 FROM c1")}},
      {"a batch that ends right before the failing row",
       {cmd("BEGIN"), declare(kFailsAt25), fetch("FETCH 24 FROM c1"), cmd("CLOSE c1"), cmd("END")}},
      {"a slow row in the middle of a batch",
       {cmd("BEGIN"), declare(kSlowPast20), cmd("SET LOCAL statement_timeout = '300ms'"),
        fetch("FETCH 25 FROM c1")}},
      {"the backend ends in the middle of a batch",
       {cmd("BEGIN"),
        declare("SELECT g, CASE WHEN g = 5 THEN pg_terminate_backend(pg_backend_pid()) END FROM "
                "generate_series(1, 30) g"),
        fetch("FETCH 20 FROM c1")}},
      {"two cursors on one block",
       {cmd("BEGIN"), declare(k60), declare("SELECT g FROM generate_series(101, 160) g", "CURSOR", "c2"),
        fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c2", 4), fetch("FETCH 20 FROM c1"),
        fetch("FETCH 20 FROM c2", 4), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c2", 4),
        fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c2", 4), cmd("END")}},
      {"declared again through the ordinary road",
       {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1"), cmd("CLOSE c1"),
        {Kind::Command, "DECLARE c1 CURSOR FOR SELECT g FROM generate_series(101, 160) g"},
        fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"declared again over fewer rows", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("CLOSE c1"),
                                          declare("SELECT g FROM generate_series(1, 10) g"),
                                          fetch("FETCH 20 FROM c1")}},
      {"FETCH texts differing by a semicolon",
       {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1;"), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1;"),
        fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"after END", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("END"), fetch("FETCH 20 FROM c1")}},
      {"after END and a new BEGIN", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("END"), cmd("BEGIN"),
                                     fetch("FETCH 20 FROM c1")}},
      {"a short FETCH after a full one", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"),
                                          fetch("FETCH 5 FROM c1"), fetch("FETCH 20 FROM c1")}},
      {"one row per FETCH", {cmd("BEGIN"), declare(k30), fetch("FETCH 1 FROM c1"), fetch("FETCH 1 FROM c1"),
                             fetch("FETCH 2 FROM c1"), fetch("FETCH 1 FROM c1")}},
      {"backward at the end", {cmd("BEGIN"), declare(k40, "SCROLL CURSOR"), fetch("FETCH 20 FROM c1"),
                               fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), fetch("FETCH BACKWARD 1 FROM c1")}},
      {"MOVE on a cursor that cannot scroll", {cmd("BEGIN"), declare(k30, "NO SCROLL CURSOR"),
                                               fetch("FETCH 20 FROM c1"), cmd("MOVE BACKWARD 1 IN c1")}},
      {"another FETCH of a set-returning select", {cmd("BEGIN"), declare("SELECT generate_series(1, 50) AS g"),
                                                   fetch("FETCH 20 FROM c1"), fetch("FETCH 5 FROM c1")}},
      {"a quoted name beside it", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"),
                                   {Kind::Command, "DECLARE \"C1\" CURSOR FOR SELECT 7"}, fetch("FETCH 20 FROM c1")}},
      {"after the backend ended between batches",
       {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1"), end_backend(), fetch("FETCH 20 FROM c1")}},
      {"after the backend ended before the first FETCH",
       {cmd("BEGIN"), declare(k30), end_backend(), fetch("FETCH 20 FROM c1")}},
  };
  return all;
}

class CursorScenarios : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    ASSERT_EQ(open(), 0) << message();
    admin = PQconnectdb(testsupport::pg_conninfo().c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
  }
  void TearDown() override {
    PQfinish(admin);
    DbmsTest::TearDown();
  }

  void end_backend_of(int pid) {
    PGresult* r = PQexec(admin, ("SELECT pg_terminate_backend(" + std::to_string(pid) + ")").c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin);
    PQclear(r);
    // Until the server has let it go.
    for (;;) {
      r = PQexec(admin, ("SELECT 1 FROM pg_stat_activity WHERE pid = " + std::to_string(pid)).c_str());
      bool gone = PQntuples(r) == 0;
      PQclear(r);
      if (gone) break;
    }
  }

  // One statement through libpq: failed, or its rows.
  static Answer exec(PGconn* c, const std::string& sql, bool rows, std::string* state = nullptr) {
    PGresult* r = PQexec(c, sql.c_str());
    Answer a;
    ExecStatusType st = PQresultStatus(r);
    a.failed = st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK;
    if (state) *state = PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "";
    if (rows && !a.failed)
      for (int i = 0; i < PQntuples(r); ++i) a.rows.push_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return a;
  }

  // The same statements the layer sends, one by one through PQexec.
  std::vector<Answer> through_libpq(const Scenario& s) {
    std::vector<Answer> out;
    PGconn* c = PQconnectdb(testsupport::pg_conninfo().c_str());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK);
    for (const Step& step : s.steps) {
      Answer a;
      switch (step.kind) {
        case Kind::EndBackend:
          end_backend_of(PQbackendPID(c));
          continue;
        case Kind::DupIgnore: {
          // The savepoint DBMS_INSERT_DUP_IGNORE puts round the INSERT.
          exec(c, "SAVEPOINT yorb_dup_ignore", false);
          std::string state;
          a = exec(c, step.sql, false, &state);
          if (state == "23505") {
            exec(c, "ROLLBACK TO SAVEPOINT yorb_dup_ignore", false);
            a.failed = false;
          }
          if (!a.failed) exec(c, "RELEASE SAVEPOINT yorb_dup_ignore", false);
          break;
        }
        case Kind::Unawaited:
          // Its answer is the next statement's business.
          exec(c, step.sql, false);
          break;
        default:
          a = exec(c, step.sql, step.kind == Kind::Fetch);
      }
      out.push_back(a);
      if (a.failed && step.kind == Kind::Fetch) break;
    }
    PQfinish(c);
    return out;
  }

  // The rows a FETCH text asks for: its first number.
  static uint32_t asked(const std::string& sql) {
    size_t at = sql.find_first_of("0123456789");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(sql.substr(at)));
  }

  // A FETCH through the layer: the call that needs a new batch runs it; the
  // batch's other rows come one call each. A walk's row is read from its
  // result, the others' from RowText.
  Answer fetch_through_layer(FetchExport fetch_export, const Step& step) {
    Answer a;
    const bool walk = fetch_export != DBMS_QUERY_FETCH;
    const uint32_t n = asked(step.sql);
    auto one = [&] {
      return fetch_export(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, step.slot, 1, n);
    };
    sql(step.sql);
    while (true) {
      if (one() != 0) {
        a.failed = true;
        return a;
      }
      if (block->RowCount[step.slot] == 0) return a;
      if (walk) {
        int32_t row = -1;
        const pg_result* r = DBMS_WALK_ROW(block.get(), step.slot, &row);
        EXPECT_NE(r, nullptr);
        if (!r) return a;
        a.rows.push_back(PQgetvalue(r, row, 0));
      } else {
        std::string text = rows().at(0);
        a.rows.push_back(text.substr(text.find('=') + 1));
      }
      if (block->RowCount[step.slot] == 1) return a;
    }
  }

  std::vector<Answer> through_layer(const Scenario& s, FetchExport fetch_export) {
    std::vector<Answer> out;
    for (const Step& step : s.steps) {
      Answer a;
      switch (step.kind) {
        case Kind::EndBackend:
          end_backend_of(block->BackendPid);
          continue;
        case Kind::Command:
          a.failed = call(DBMS_ANY_QUERY_COMMAND, step.sql, step.slot) != 0;
          break;
        case Kind::Declare:
          a.failed = call(DBMS_QUERY_DECLARE_SELECT, step.sql, step.slot, rec::DB_DECLARE_CURSOR) != 0;
          break;
        case Kind::DupIgnore:
          a.failed = call(DBMS_INSERT_DUP_IGNORE, step.sql, 1) != 0;
          break;
        case Kind::Unawaited:
          call(DBMS_INSERT_UNAWAITED, step.sql, 1);
          break;
        case Kind::Fetch:
          a = fetch_through_layer(fetch_export, step);
          break;
      }
      out.push_back(a);
      if (a.failed && step.kind == Kind::Fetch) break;
    }
    return out;
  }

  // A fresh connection for the next road.
  void reopen() {
    if (block->PgConn) call(DBMS_CLOSE, "", 0);
    ASSERT_EQ(open(), 0) << message();
  }

  PGconn* admin = nullptr;
};

TEST_F(CursorScenarios, EveryStatementAnswersAsPlainLibpq) {
  const struct {
    const char* name;
    FetchExport fetch;
  } roads[] = {{"DBMS_QUERY_FETCH", DBMS_QUERY_FETCH}, {"DBMS_WALK_FETCH", DBMS_WALK_FETCH}};
  for (const Scenario& s : scenarios()) {
    std::vector<Answer> expected = through_libpq(s);
    for (const auto& road : roads) {
      reopen();
      std::vector<Answer> got = through_layer(s, road.fetch);
      ASSERT_EQ(got.size(), expected.size()) << s.what << " (" << road.name << ")";
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(shown(got[i]), shown(expected[i])) << s.what << " (" << road.name << "), step " << i;
    }
  }
}

// Nothing is fetched before the caller asks: a sequence read by the
// cursor's rows (and seen outside the transaction) moves a batch at a
// time, on either road.
TEST_F(CursorScenarios, NoBatchIsFetchedBeforeItIsAsked) {
  const std::string seq = table + "_s";
  PGresult* made = PQexec(admin, ("CREATE SEQUENCE " + seq).c_str());
  ASSERT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(admin);
  PQclear(made);
  auto last_value = [&] {
    PGresult* r = PQexec(admin, ("SELECT last_value FROM " + seq).c_str());
    std::string v = PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
  };
  for (FetchExport fetch_export : {DBMS_QUERY_FETCH, DBMS_WALK_FETCH}) {
    PQclear(PQexec(admin, ("ALTER SEQUENCE " + seq + " RESTART").c_str()));
    ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message();
    ASSERT_EQ(call(DBMS_QUERY_DECLARE_SELECT, "DECLARE c1 CURSOR FOR SELECT nextval('" + seq + "') FROM generate_series(1, 50)",
                   3, rec::DB_DECLARE_CURSOR),
              0)
        << message();
    // The row handed out, and the sequence after it, call by call.
    for (int row = 1; row <= 50; ++row) {
      sql("FETCH 20 FROM c1");
      ASSERT_EQ(fetch_export(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, 3, 1, 20), 0) << message();
      if (fetch_export == DBMS_QUERY_FETCH) {
        ASSERT_EQ(rows().at(0), "nextval=" + std::to_string(row));
      } else {
        int32_t at = -1;
        const pg_result* r = DBMS_WALK_ROW(block.get(), 3, &at);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(std::string(PQgetvalue(r, at, 0)), std::to_string(row));
      }
      EXPECT_EQ(last_value(), std::to_string(std::min(50, (row + 19) / 20 * 20))) << "row " << row;
    }
    ASSERT_EQ(call(DBMS_END_TRANSACTION, ""), 0) << message();
  }
  PQclear(PQexec(admin, ("DROP SEQUENCE " + seq).c_str()));
}

}  // namespace

namespace {

// A walk's DECLARE travels with its first FETCH. A DECLARE that fails is
// answered as the ordinary road answers it (the same status, the same
// message, the connection finished), with the FETCH that it travelled with
// in its place; a DECLARE that works gives the same rows as the ordinary
// road. The failures table: a table that does not exist, a division by
// zero folded while the DECLARE is planned, and the backend ending while
// it is planned (an immutable function folded there).
TEST_F(CursorScenarios, AWalksDeclareFailsAsTheOrdinaryDeclareFails) {
  const std::string ender = "walk_end_" + std::to_string(getpid());
  PQclear(PQexec(admin, ("CREATE FUNCTION public." + ender +
                         "() RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $f$ BEGIN "
                         "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN true; END $f$")
                            .c_str()));
  const std::string fails[] = {
      "DECLARE c1 CURSOR FOR SELECT * FROM walk_missing",
      "DECLARE c1 CURSOR FOR SELECT 1 / 0",
      "DECLARE c1 CURSOR FOR SELECT 1 WHERE public." + ender + "()",
  };
  block->ShowMessage = 0;
  for (const std::string& declare : fails) {
    SCOPED_TRACE(declare);
    reopen();
    ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message();
    const int32_t ordinary = call(DBMS_QUERY_DECLARE_SELECT, declare, 3, rec::DB_DECLARE_CURSOR);
    const std::string ordinary_message = message();
    EXPECT_NE(ordinary, 0);
    EXPECT_EQ(block->PgConn, nullptr);

    reopen();
    ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message();
    EXPECT_EQ(call(DBMS_WALK_DECLARE, declare, 3, rec::DB_DECLARE_CURSOR), 0) << message();
    sql("FETCH 20 FROM c1");
    EXPECT_EQ(DBMS_WALK_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, 3, 1, 20), ordinary);
    EXPECT_EQ(block->Status, ordinary);
    EXPECT_EQ(message(), ordinary_message);
    EXPECT_EQ(block->PgConn, nullptr);
    EXPECT_EQ(block->RowCount[3], 0u);
  }
  reopen();
  ASSERT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message();
  ASSERT_EQ(call(DBMS_WALK_DECLARE, "DECLARE c1 CURSOR FOR " + k30, 3, rec::DB_DECLARE_CURSOR), 0) << message();
  Answer a = fetch_through_layer(DBMS_WALK_FETCH, fetch("FETCH 20 FROM c1"));
  EXPECT_EQ(shown(a), "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ]");
  PQclear(PQexec(admin, ("DROP FUNCTION public." + ender + "()").c_str()));
}

}  // namespace

namespace {

// A walk that uses every row asks for its next batch as soon as a full one
// arrives: where nothing comes between its batches (as in the product's
// own walk to the end) it answers as plain libpq does, a failing batch
// when the walk reaches it; a batch the server sent before it was lost is
// handed out, and the loss shows at the next FETCH; a walk that stops
// early leaves a connection fit for its next statements.
TEST_F(CursorScenarios, AWalkThatUsesEveryRowAnswersAsPlainLibpq) {
  const std::vector<Scenario> walks = {
      {"to the end", {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"),
                      fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), cmd("CLOSE c1"), cmd("END")}},
      {"a short last batch", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"),
                              cmd("END")}},
      {"the failing row in the batch asked ahead", {cmd("BEGIN"), declare(kFailsAt25), fetch("FETCH 20 FROM c1"),
                                                    fetch("FETCH 20 FROM c1")}},
      {"the failing row in the first batch", {cmd("BEGIN"), declare(kFailsAt2), fetch("FETCH 20 FROM c1")}},
      {"a slow batch asked ahead under a timeout", {cmd("BEGIN"), cmd("SET LOCAL statement_timeout = '300ms'"),
                                                    declare(kSlowPast20), fetch("FETCH 20 FROM c1"),
                                                    fetch("FETCH 20 FROM c1")}},
  };
  for (const Scenario& s : walks) {
    std::vector<Answer> expected = through_libpq(s);
    reopen();
    std::vector<Answer> got = through_layer(s, DBMS_WALK_FETCH_AHEAD);
    ASSERT_EQ(got.size(), expected.size()) << s.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(shown(got[i]), shown(expected[i])) << s.what << ", step " << i;
  }
  // The backend ends between batches: the batch asked for ahead, when the
  // server sent it before it ended, then the loss.
  reopen();
  std::vector<Answer> lost = through_layer(
      {"lost", {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1"), end_backend(), fetch("FETCH 20 FROM c1"),
                fetch("FETCH 20 FROM c1")}},
      DBMS_WALK_FETCH_AHEAD);
  ASSERT_GE(lost.size(), 4u);
  EXPECT_EQ(shown(lost[2]), "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ]");
  EXPECT_TRUE(lost.back().failed);
  if (lost.size() == 5u) {
    EXPECT_EQ(shown(lost[3]), "[21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 ]");
  }
  EXPECT_EQ(block->PgConn, nullptr);
  // Stopped after its first batch, with the next one asked for: the
  // connection takes the next statements.
  reopen();
  std::vector<Answer> stopped =
      through_layer({"stopped", {cmd("BEGIN"), declare(k60), fetch("FETCH 20 FROM c1")}}, DBMS_WALK_FETCH_AHEAD);
  ASSERT_EQ(stopped.size(), 3u);
  EXPECT_EQ(stopped[2].rows.size(), 20u);
  EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "CLOSE c1", 3), 0) << message();
  EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "END", 3), 0) << message();
  EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "SET search_path TO public", 3), 0) << message();
}

}  // namespace
