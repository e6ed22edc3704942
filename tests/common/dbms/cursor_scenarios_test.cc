// Cursor walks through the record layer's exports answer as the server
// answers them: each scenario runs through DBMS_ and, on a connection of
// its own, through plain libpq, and the two must agree statement for
// statement: the same rows, a failure where libpq fails.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

constexpr int16_t kSlot = 3;

enum class Kind { Command, Declare, Fetch, EndBackend };
struct Step {
  Kind kind;
  std::string sql;
};
// What one statement gave: failed, or its rows' first values.
struct Answer {
  bool failed = false;
  std::vector<std::string> rows;
  bool operator==(const Answer&) const = default;
};

std::string shown(const Answer& a) {
  if (a.failed) return "failed";
  std::string out = "[";
  for (const std::string& r : a.rows) out += r + " ";
  return out + "]";
}

Step cmd(const std::string& sql) { return {Kind::Command, sql}; }
Step declare(const std::string& query, const std::string& how = "CURSOR") {
  return {Kind::Declare, "DECLARE c1 " + how + " FOR " + query};
}
Step fetch(const std::string& sql) { return {Kind::Fetch, sql}; }
Step end_backend() { return {Kind::EndBackend, ""}; }

const std::string k30 = "SELECT g FROM generate_series(1, 30) g";
const std::string k40 = "SELECT g FROM generate_series(1, 40) g";

struct Scenario {
  const char* what;
  std::vector<Step> steps;
};

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      {"plain walk", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"),
                      fetch("FETCH 20 FROM c1"), cmd("END")}},
      {"after ROLLBACK TO SAVEPOINT", {cmd("BEGIN"), cmd("SAVEPOINT s"), declare(k30), fetch("FETCH 20 FROM c1"),
                                       cmd("ROLLBACK TO SAVEPOINT s"), fetch("FETCH 20 FROM c1")}},
      {"after a failed statement", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"),
                                    cmd("SELECT 1 / 0"), fetch("FETCH 20 FROM c1")}},
      {"after END", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("END"), fetch("FETCH 20 FROM c1")}},
      {"after END and a new BEGIN", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("END"), cmd("BEGIN"),
                                     fetch("FETCH 20 FROM c1")}},
      {"a short FETCH after a full one", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"),
                                          fetch("FETCH 5 FROM c1"), fetch("FETCH 20 FROM c1")}},
      {"one row per FETCH", {cmd("BEGIN"), declare(k30), fetch("FETCH 1 FROM c1"), fetch("FETCH 1 FROM c1"),
                             fetch("FETCH 2 FROM c1"), fetch("FETCH 1 FROM c1")}},
      {"backward at the end", {cmd("BEGIN"), declare(k40, "SCROLL CURSOR"), fetch("FETCH 20 FROM c1"),
                               fetch("FETCH 20 FROM c1"), fetch("FETCH 20 FROM c1"), fetch("FETCH BACKWARD 1 FROM c1")}},
      {"declared again over fewer rows", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), cmd("CLOSE c1"),
                                          declare("SELECT g FROM generate_series(1, 10) g"),
                                          fetch("FETCH 20 FROM c1")}},
      {"MOVE on a cursor that cannot scroll", {cmd("BEGIN"), declare(k30, "NO SCROLL CURSOR"),
                                               fetch("FETCH 20 FROM c1"), cmd("MOVE BACKWARD 1 IN c1")}},
      {"another FETCH of a set-returning select", {cmd("BEGIN"), declare("SELECT generate_series(1, 50) AS g"),
                                                   fetch("FETCH 20 FROM c1"), fetch("FETCH 5 FROM c1")}},
      {"a slow batch nobody asked for", {cmd("BEGIN"), cmd("SET LOCAL statement_timeout = '300ms'"),
                                         declare("SELECT g, pg_sleep(CASE WHEN g > 20 THEN 1 ELSE 0 END) "
                                                 "FROM generate_series(1, 30) g"),
                                         fetch("FETCH 20 FROM c1"), cmd("SET LOCAL search_path TO public"),
                                         cmd("END")}},
      {"a quoted name beside it", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"),
                                   {Kind::Command, "DECLARE \"C1\" CURSOR FOR SELECT 7"}, fetch("FETCH 20 FROM c1")}},
      {"after the backend ended", {cmd("BEGIN"), declare(k30), fetch("FETCH 20 FROM c1"), end_backend(),
                                   fetch("FETCH 20 FROM c1")}},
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

  std::vector<Answer> through_libpq(const Scenario& s) {
    std::vector<Answer> out;
    PGconn* c = PQconnectdb(testsupport::pg_conninfo().c_str());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK);
    for (const Step& step : s.steps) {
      if (step.kind == Kind::EndBackend) {
        end_backend_of(PQbackendPID(c));
        continue;
      }
      PGresult* r = PQexec(c, step.sql.c_str());
      Answer a;
      ExecStatusType st = PQresultStatus(r);
      a.failed = st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK;
      if (step.kind == Kind::Fetch && !a.failed)
        for (int i = 0; i < PQntuples(r); ++i) a.rows.push_back(PQgetvalue(r, i, 0));
      PQclear(r);
      out.push_back(a);
      if (a.failed && step.kind == Kind::Fetch) break;
    }
    PQfinish(c);
    return out;
  }

  // A FETCH through the walk of DBMS_QUERY_FETCH: the call that needs a new
  // batch runs it; the batch's other rows come one call each.
  Answer fetch_through_layer(const std::string& sql) {
    Answer a;
    auto one = [&] {
      return DBMS_QUERY_FETCH(0, "c", msg.data(), block.get(), rec::DB_FETCH_CURSOR, kSlot, 1, 0);
    };
    sql_text(sql);
    int32_t status = one();
    if (status != 0) {
      a.failed = true;
      return a;
    }
    uint32_t n = block->BatchCount[kSlot];
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) {
        EXPECT_EQ(one(), 0) << message();
      }
      std::string row = rows().at(0);
      a.rows.push_back(row.substr(row.find('=') + 1));
    }
    return a;
  }
  void sql_text(const std::string& text) { sql(text); }

  std::vector<Answer> through_layer(const Scenario& s) {
    std::vector<Answer> out;
    for (const Step& step : s.steps) {
      Answer a;
      switch (step.kind) {
        case Kind::EndBackend:
          end_backend_of(block->BackendPid);
          continue;
        case Kind::Command:
          a.failed = call(DBMS_ANY_QUERY_COMMAND, step.sql, kSlot) != 0;
          break;
        case Kind::Declare:
          a.failed = call(DBMS_QUERY_DECLARE_SELECT, step.sql, kSlot, rec::DB_DECLARE_CURSOR) != 0;
          break;
        case Kind::Fetch:
          a = fetch_through_layer(step.sql);
          break;
      }
      out.push_back(a);
      if (a.failed && step.kind == Kind::Fetch) break;
    }
    return out;
  }

  PGconn* admin = nullptr;
};

TEST_F(CursorScenarios, EveryStatementAnswersAsPlainLibpq) {
  for (const Scenario& s : scenarios()) {
    std::vector<Answer> expected = through_libpq(s);
    std::vector<Answer> got = through_layer(s);
    ASSERT_EQ(got.size(), expected.size()) << s.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(shown(got[i]), shown(expected[i])) << s.what << ", step " << i;
    // A fresh connection for the next scenario.
    if (block->PgConn) call(DBMS_CLOSE, "", 0);
    ASSERT_EQ(open(), 0) << message();
  }
}

}  // namespace
