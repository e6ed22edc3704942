// Waiting for an answer by polling is short: an answer that takes longer is
// left to the ordinary, sleeping read.
#include <libpq-fe.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/pg_env.h"
#include "tests/support/x_windows.h"

namespace {

class AwaitAnswerTest : public dbmstest::DbmsTest {};

TEST_F(AwaitAnswerTest, ASlowAnswerIsLeftToTheReadAndAQuickOneIsTakenIn) {
  ASSERT_EQ(open(), 0) << message();
  PGconn* c = block->PgConn;
  // The answer cannot come while another session holds the lock it waits
  // for: the wait must end without it, however busy the machine.
  PGconn* holder = PQconnectdb(testsupport::pg_conninfo().c_str());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  // The lock is named by the holder's session: no other test takes it.
  const std::string lock = "(7714, " + std::to_string(PQbackendPID(holder)) + ")";
  PQclear(PQexec(holder, ("SELECT pg_advisory_lock" + lock).c_str()));
  ASSERT_EQ(PQsendQuery(c, ("SELECT pg_advisory_lock" + lock + ", pg_advisory_unlock" + lock).c_str()), 1);
  std::atomic<bool> returned = false;
  std::thread waiting([&] {
    dbms::pq::await_answer(c);
    returned = true;
  });
  // A guard against a hang, not a measure.
  EXPECT_TRUE(testsupport::wait_until([&] { return returned.load(); }, 60000))
      << "the wait took the answer in rather than leaving it to the read";
  EXPECT_EQ(PQisBusy(c), 1);
  PQclear(PQexec(holder, ("SELECT pg_advisory_unlock" + lock).c_str()));
  PQfinish(holder);
  waiting.join();
  while (PGresult* r = PQgetResult(c)) PQclear(r);

  // Whatever the polling took in, the answer read afterwards is whole.
  ASSERT_EQ(PQsendQuery(c, "SELECT 7"), 1);
  dbms::pq::await_answer(c);
  PGresult* r = PQgetResult(c);
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "7");
  PQclear(r);
  EXPECT_EQ(PQgetResult(c), nullptr);
}

}  // namespace
