// CompatibleSearch when the server fails a row of its cursors: the list and
// the result equal what plain libpq gives for the same statements (BEGIN,
// the search's DECLARE, FETCH of as many rows as the list has room for
// until a batch comes short, the list is full or a FETCH fails, CLOSE,
// END): the batches before a failing one are kept, a failing row behind a
// full list is never reached. A failed FETCH or END answers 2 with one
// box, and the next search on the same connection works.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "product/search/search_exports.h"
#include "product/tables/sql_buffer.h"
#include "tests/product/search/search_support.h"

namespace {

using namespace searchtest;

// What one search gave: its result and the f05008 of each list row.
struct Outcome {
  int result = 0;
  std::vector<unsigned> hits;
  size_t failures = 0;  // failed FETCHes
};

std::string shown(const Outcome& o) {
  std::string out = std::to_string(o.result) + ":";
  for (unsigned h : o.hits) out += " " + std::to_string(h);
  return out;
}

// EndFails and BackendEndsAtEnd strike at the END of the transaction that
// read a failing row: reading it leaves a deferred check behind.
enum class Fault { None, DivideByZero, BackendEnds, Slow, EndFails, BackendEndsAtEnd };

struct Case {
  const char* what;
  int side_a, side_b;  // rows found by pass 1 (f05008 0..) and pass 2 (1000..)
  Fault fault;
  std::vector<int> failing;  // f05008 of the rows the fault strikes
  int preset_hits = 0;       // list rows already in use
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"no failure", 30, 20, Fault::None, {}},
      {"a failing row inside the list, first pass", 30, 20, Fault::DivideByZero, {9}},
      {"a failing first row", 30, 20, Fault::DivideByZero, {0}},
      {"a failing last row of the first pass", 30, 20, Fault::DivideByZero, {29}},
      {"a failing row in the second pass", 30, 20, Fault::DivideByZero, {1011}},
      {"failing rows in both passes", 30, 20, Fault::DivideByZero, {5, 1003}},
      {"a failing row right behind a full list", 540, 0, Fault::DivideByZero, {500}},
      {"a failing row right behind a nearly full list", 40, 0, Fault::DivideByZero, {10}, 490},
      {"a failing row just inside a nearly full list", 40, 0, Fault::DivideByZero, {9}, 490},
      {"a failing row in the middle of a long batch", 540, 0, Fault::DivideByZero, {250}},
      {"a failing second pass behind a list filled by the first", 520, 20, Fault::DivideByZero, {1000}},
      {"a slow row under a statement timeout", 30, 20, Fault::Slow, {12}},
      {"the backend ends at a row", 30, 20, Fault::BackendEnds, {12}},
      {"the first pass's END fails", 30, 20, Fault::EndFails, {5}},
      {"the first pass's END fails, no row in the second", 30, 0, Fault::EndFails, {5}},
      {"the first pass's END fails and a row of the second", 30, 20, Fault::EndFails, {5, 1003}},
      {"the second pass's END fails", 30, 20, Fault::EndFails, {1004}},
      {"the END of a first pass that filled the list fails", 520, 20, Fault::EndFails, {5}},
      {"the backend ends at the first pass's END", 30, 20, Fault::BackendEndsAtEnd, {5}},
      {"the backend ends at the second pass's END", 30, 20, Fault::BackendEndsAtEnd, {1004}},
  };
  return all;
}

class SearchFailures : public OnServer {
 protected:
  void load_case(const Case& c) {
    std::vector<Compatible> rows;
    char a[16], b[16];
    for (int i = 0; i < c.side_a; ++i) {
      std::snprintf(a, sizeof a, "BIG%04d", i);
      std::snprintf(b, sizeof b, "B%04d", i);
      Compatible r{1, 10, a, 2, 20, b};
      r.f05008 = static_cast<uint32_t>(i);
      rows.push_back(r);
    }
    for (int i = 0; i < c.side_b; ++i) {
      std::snprintf(a, sizeof a, "A%04d", i);
      std::snprintf(b, sizeof b, "BIG%04d", i);
      Compatible r{3, 30, a, 1, 10, b};
      r.f05008 = static_cast<uint32_t>(1000 + i);
      rows.push_back(r);
    }
    load(*pcc, rows);
  }

  // f050 becomes a view of its rows in which reading f05008 of a failing
  // row strikes with the fault.
  void plant(const Case& c) {
    if (c.fault == Fault::None) return;
    std::string in;
    for (int f : c.failing) in += (in.empty() ? "" : ", ") + std::to_string(f);
    std::string strike;
    switch (c.fault) {
      case Fault::DivideByZero:
        // Volatile, so that it is computed as the row is read, after any
        // sort, as the other faults are.
        strike = "f05008 / floor(random() * 0)::int";
        break;
      case Fault::BackendEnds:
        strike = "CASE WHEN pg_terminate_backend(pg_backend_pid()) THEN f05008 END";
        break;
      case Fault::Slow:
        strike = "f05008 + (SELECT 0 FROM pg_sleep(2))";
        break;
      case Fault::EndFails:
      case Fault::BackendEndsAtEnd:
        strike = "f05008 + f050_strike_at_end()";
        role->value(std::string("CREATE TABLE f050_end_strikes (n int); "
                                "CREATE FUNCTION f050_end_strike() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ") +
                    (c.fault == Fault::EndFails ? "RAISE EXCEPTION 'struck at the end'; "
                                                : "PERFORM pg_terminate_backend(pg_backend_pid()); ") +
                    "RETURN NULL; END $$; "
                    "CREATE CONSTRAINT TRIGGER f050_end_strike AFTER INSERT ON f050_end_strikes "
                    "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION f050_end_strike(); "
                    "CREATE FUNCTION f050_strike_at_end() RETURNS int LANGUAGE sql VOLATILE AS "
                    "$$ INSERT INTO f050_end_strikes VALUES (1) RETURNING 0 $$; "
                    "DO $$ BEGIN EXECUTE 'ALTER TABLE f050_end_strikes OWNER TO ' || current_schema(); END $$;");
        break;
      case Fault::None:
        break;
    }
    role->value("DO $$ DECLARE cols text; BEGIN "
                "SELECT string_agg(CASE WHEN column_name = 'f05008' THEN 'CASE WHEN f05008 IN (" +
                in + ") THEN " + quoted(strike) +
                " ELSE f05008 END AS f05008' ELSE quote_ident(column_name) END, ', ' "
                "ORDER BY ordinal_position) INTO cols FROM information_schema.columns "
                "WHERE table_schema = current_schema() AND table_name = 'f050'; "
                "ALTER TABLE f050 RENAME TO f050_rows; "
                "EXECUTE 'CREATE VIEW f050 AS SELECT ' || cols || ' FROM f050_rows'; "
                "EXECUTE 'ALTER VIEW f050 OWNER TO ' || current_schema(); END $$;");
    planted = true;
  }
  void remove_fault() {
    if (planted)
      role->value(
          "DROP VIEW f050; ALTER TABLE f050_rows RENAME TO f050; DROP FUNCTION IF EXISTS f050_strike_at_end(); "
          "DROP TABLE IF EXISTS f050_end_strikes; DROP FUNCTION IF EXISTS f050_end_strike();");
    planted = false;
  }
  bool planted = false;
  void TearDown() override {
    remove_fault();
    OnServer::TearDown();
  }

  // Doubles the quotes of a text that goes inside a quoted literal.
  static std::string quoted(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out;
  }

  // The DECLAREs the search sends, read from libpq's trace of a search.
  void read_declares() {
    char* text = nullptr;
    size_t size = 0;
    FILE* trace = open_memstream(&text, &size);
    PQtrace(pcc->Dbms1.PgConn, trace);
    through_search(Case{"", 0, 0, Fault::None, {}});
    PQuntrace(pcc->Dbms1.PgConn);
    std::fclose(trace);
    const std::string all(text, size);
    std::free(text);
    // Each in the order sent, once (a statement may show in more than one
    // message).
    for (size_t at = all.find("\"DECLARE mycursor"); at != std::string::npos; at = all.find("\"DECLARE mycursor", at + 1)) {
      std::string declare = all.substr(at + 1, all.find('"', at + 1) - at - 1);
      if (std::find(declares.begin(), declares.end(), declare) == declares.end()) declares.push_back(declare);
    }
    ASSERT_EQ(declares.size(), 2u) << all.substr(0, 3000);
  }

  // The same passes through plain libpq: BEGIN, the search's own DECLARE,
  // FETCH for the list's room until a batch comes short, the list is full
  // or a FETCH fails, CLOSE, END. (The case's rows are all distinct, so
  // each row fetched takes a place.)
  Outcome through_libpq(const Case& c) {
    Outcome o;
    o.hits.assign(static_cast<size_t>(c.preset_hits), 0u);
    PGconn* conn = PQconnectdb(testsupport::pg_conninfo_as(role->name(), role->password()).c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PQsetClientEncoding(conn, "SJIS");
    auto run = [&](const std::string& sql) {
      PGresult* r = PQexec(conn, sql.c_str());
      ExecStatusType st = PQresultStatus(r);
      PQclear(r);
      return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };
    if (c.fault == Fault::Slow) run("SET statement_timeout = '500ms'");
    for (const std::string& declare : declares) {
      if (PQstatus(conn) != CONNECTION_OK) break;
      run("BEGIN");
      bool ok = run(declare);
      while (ok && o.hits.size() < 500) {
        const int room = static_cast<int>(500 - o.hits.size());
        PGresult* r = PQexec(conn, ("FETCH " + std::to_string(room) + " FROM mycursorF050").c_str());
        ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const int rows = ok ? PQntuples(r) : 0;
        for (int i = 0; i < rows; ++i)
          o.hits.push_back(static_cast<unsigned>(std::stoul(PQgetvalue(r, i, PQfnumber(r, "f05008")))));
        PQclear(r);
        if (!ok) {
          o.result = 2;
          ++o.failures;
        }
        if (rows < room) break;
      }
      run("CLOSE mycursorF050");
      // After a lost server the search sends no END.
      if (PQstatus(conn) == CONNECTION_OK && !run("END")) {
        o.result = 2;
        ++o.failures;
      }
    }
    PQfinish(conn);
    return o;
  }

  std::vector<std::string> declares;

  Outcome through_search(const Case& c) {
    CompatibleList& list = pcc->RecordArea1.Compatible;
    if (c.fault == Fault::Slow) {
      ASSERT_RUN_COMMAND("SET statement_timeout = '500ms'");
    }
    list.HitCount = static_cast<uint16_t>(c.preset_hits);
    for (int r = 0; r < c.preset_hits; ++r) {
      list.HitKind[r] = 0;
      list.HitF05008[r] = 0;
    }
    list.SearchKind = 1;
    list.SearchCode = 10;
    set_text(list.SearchNumber, "BIG");
    Outcome o;
    o.result = CompatibleSearch(pcc.get());
    for (int r = 0; r < list.HitCount; ++r) o.hits.push_back(list.HitF05008[r]);
    return o;
  }

  void ASSERT_RUN_COMMAND(const std::string& sql) {
    tables::sql_assign(pcc->Dbms1, sql);
    ASSERT_EQ(dbms1(*pcc, rec::DB_RUN_COMMAND), 0) << pcc->MsgBuf;
  }
};

TEST_F(SearchFailures, EveryCaseAnswersAsTheSameStatementsThroughLibpq) {
  ASSERT_NO_FATAL_FAILURE(read_declares());
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    role->value("TRUNCATE f050;");
    load_case(c);
    plant(c);
    const Outcome expected = through_libpq(c);
    // Messages on: a failed FETCH is shown once, and nothing ends.
    pcc->Dbms1.ShowMessage = 1;
    for (int i = 0; i < 4; ++i) boxes.script().push(platform::win::IDOK);
    const size_t boxes_before = boxes.shown().size();
    const Outcome got = through_search(c);
    EXPECT_EQ(shown(got), shown(expected));
    // One box for each failure.
    EXPECT_EQ(boxes.shown().size() - boxes_before, expected.failures);
    remove_fault();
    // The next search on the same connection works, unless the server was
    // lost: then the connection is opened again first.
    if (c.fault == Fault::BackendEnds || c.fault == Fault::BackendEndsAtEnd) {
      // A FETCH that lost the server finishes the connection; an END
      // marks it unconnected.
      if (c.fault == Fault::BackendEnds) {
        EXPECT_EQ(pcc->Dbms1.PgConn, nullptr);
      }
      EXPECT_NE(pcc->Dbms1.ConnStatus, 0);
      dbms1(*pcc, rec::A_TERMINATE);
      dbms1(*pcc, rec::A_INITIATE);
      ASSERT_EQ(dbms1(*pcc, rec::B_OPEN), 0) << pcc->MsgBuf;
    }
    if (c.fault == Fault::Slow) ASSERT_RUN_COMMAND("SET statement_timeout = 0");
    Case healthy = c;
    healthy.fault = Fault::None;
    const Outcome again = through_search(healthy);
    EXPECT_EQ(again.result, 0) << pcc->MsgBuf;
    EXPECT_EQ(shown(again), shown(through_libpq(healthy)));
  }
}

}  // namespace
