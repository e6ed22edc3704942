// A walk's END that travels with the next walk's statements (DBMS_WALK_END,
// its status read with DBMS_WALK_ENDED) answers as the awaited END
// (DBMS_END_TRANSACTION) answers at the same point: the same status and
// message, and the next walk's BEGIN, DECLARE and FETCH give the same. An
// END that loses the server leaves the statements behind it unrun: they
// report nothing and answer with its status.
#include <libpq-fe.h>
#include <unistd.h>

#include <string>

#include "common/dbms/walk_fetch.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

enum class Strike { None, Fails, Loses };

struct Case {
  const char* what;
  Strike strike;        // a deferred check that strikes at the END
  const char* close;    // the CLOSE before the END
  bool abort = false;   // TranError: ABORT; instead of END;
};

// What the two walks gave.
struct Outcome {
  int32_t end = 0;                  // the END's status
  std::string message;              // the message buffer afterwards
  std::string end_message;          // the END's (when its answer was read)
  int32_t begin = 0, declare = 0, fetch = 0;
  uint32_t rows = 0;                // the next walk's first batch
  int16_t conn_status = 0;
};

std::string shown(const Outcome& o) {
  return "end " + std::to_string(o.end) + " begin " + std::to_string(o.begin) + " declare " +
         std::to_string(o.declare) + " fetch " + std::to_string(o.fetch) + " rows " + std::to_string(o.rows) +
         " conn " + std::to_string(o.conn_status) + "\n" + o.message;
}

class TravellingEnd : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    admin = PQconnectdb(testsupport::pg_conninfo().c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    const std::string tag = std::to_string(getpid());
    fails = "public.walk_end_fails_" + tag;
    loses = "public.walk_end_loses_" + tag;
    PQclear(PQexec(admin, ("CREATE FUNCTION " + fails +
                           "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'struck at the end'; "
                           "END $f$")
                              .c_str()));
    PQclear(PQexec(admin, ("CREATE FUNCTION " + loses +
                           "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                           "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $f$")
                              .c_str()));
  }
  void TearDown() override {
    PQclear(PQexec(admin, ("DROP FUNCTION IF EXISTS " + fails + "(); DROP FUNCTION IF EXISTS " + loses + "()").c_str()));
    PQfinish(admin);
    DbmsTest::TearDown();
  }

  // A fresh connection with a table whose rows strike at the END.
  void prepare(const Case& c) {
    if (block->PgConn) call(DBMS_CLOSE, "", 0);
    ASSERT_EQ(open(), 0) << message();
    if (c.strike == Strike::None) return;
    ASSERT_EQ(call(DBMS_ANY_QUERY_COMMAND, "CREATE TEMP TABLE end_strikes (n int)", 3), 0) << message();
    ASSERT_EQ(call(DBMS_ANY_QUERY_COMMAND,
                   "CREATE CONSTRAINT TRIGGER end_strike AFTER INSERT ON end_strikes DEFERRABLE INITIALLY DEFERRED "
                   "FOR EACH ROW EXECUTE FUNCTION " +
                       (c.strike == Strike::Fails ? fails : loses) + "()",
                   3),
              0)
        << message();
  }

  int32_t walk_fetch(const std::string& text, int16_t slot) {
    sql(text);
    return DBMS_WALK_FETCH(0, "R7714070", msg.data(), block.get(), rec::DB_FETCH_CURSOR, slot, 1, 20);
  }

  // One walk ended by its END (travelling or awaited), the next walk
  // opened and its first batch fetched.
  Outcome run(const Case& c, bool travelling) {
    Outcome o;
    prepare(c);
    msg.assign(kDbmsSqlBufferSize, '\0');
    EXPECT_EQ(call(DBMS_BEGIN_TRANSACTION, ""), 0) << message();
    EXPECT_EQ(call(DBMS_WALK_DECLARE, "DECLARE c1 CURSOR FOR SELECT g FROM generate_series(1, 30) g", 3,
                   rec::DB_DECLARE_CURSOR),
              0)
        << message();
    EXPECT_EQ(walk_fetch("FETCH 20 FROM c1", 3), 0) << message();
    if (c.strike != Strike::None) {
      EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "INSERT INTO end_strikes VALUES (1)", 3), 0) << message();
    }
    call(DBMS_CLOSE_CURSOR, c.close, 0);
    block->TranError = c.abort ? 1 : 0;
    if (travelling) {
      EXPECT_EQ(call(DBMS_WALK_END, "", 0, rec::B_END_TRANSACTION), 0);
    } else {
      o.end = call(DBMS_END_TRANSACTION, "", 0, rec::B_END_TRANSACTION);
      o.end_message = message();
    }
    o.begin = call(DBMS_BEGIN_TRANSACTION, "");
    o.declare = call(DBMS_WALK_DECLARE, "DECLARE c2 CURSOR FOR SELECT g FROM generate_series(1, 40) g", 4,
                     rec::DB_DECLARE_CURSOR);
    o.fetch = walk_fetch("FETCH 20 FROM c2", 4);
    o.rows = block->BatchCount[4];
    if (travelling) o.end = call(DBMS_WALK_ENDED, "", 0, rec::B_END_TRANSACTION);
    o.message = message();
    if (travelling) o.end_message = o.message;
    o.conn_status = block->ConnStatus;
    return o;
  }

  PGconn* admin = nullptr;
  std::string fails, loses;
};

TEST_F(TravellingEnd, AnswersAsTheAwaitedEnd) {
  const Case cases[] = {
      {"a walk closed and ended", Strike::None, "CLOSE c1"},
      {"ABORT; after a failure", Strike::None, "CLOSE c1", true},
      {"a failed CLOSE before the END (answered ROLLBACK)", Strike::None, "CLOSE c_missing"},
      {"a failed CLOSE before ABORT;", Strike::None, "CLOSE c_missing", true},
      {"an END that fails", Strike::Fails, "CLOSE c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome awaited = run(c, false);
    const Outcome travelled = run(c, true);
    EXPECT_EQ(shown(travelled), shown(awaited));
  }
}

TEST_F(TravellingEnd, AnEndThatLosesTheServerLeavesWhatFollowsUnrun) {
  const Case loses_at_end{"the backend ends at the END", Strike::Loses, "CLOSE c1"};
  const Outcome awaited = run(loses_at_end, false);
  ASSERT_NE(awaited.end, 0);
  const Outcome travelled = run(loses_at_end, true);
  EXPECT_EQ(travelled.end, awaited.end);
  // Its own message, not one of a statement behind it.
  EXPECT_EQ(travelled.end_message.rfind("PQexec(\"END;\")\n", 0), 0u) << travelled.end_message;
  EXPECT_EQ(travelled.end_message, awaited.end_message);
  EXPECT_EQ(travelled.fetch, travelled.end);
  EXPECT_EQ(travelled.rows, 0u);
  EXPECT_NE(travelled.conn_status, 0);
}

}  // namespace
