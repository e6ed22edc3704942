// Waiting for an answer by polling is short: an answer that takes longer is
// left to the ordinary, sleeping read.
#include <libpq-fe.h>
#include <time.h>

#include "tests/common/dbms/dbms_fixture.h"

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

class AwaitAnswerTest : public dbmstest::DbmsTest {};

TEST_F(AwaitAnswerTest, ASlowAnswerIsLeftToTheReadAndAQuickOneIsTakenIn) {
  ASSERT_EQ(open(), 0) << message();
  PGconn* c = block->PgConn;
  ASSERT_EQ(PQsendQuery(c, "SELECT pg_sleep(0.5)"), 1);
  double start = now_ms();
  dbms::pq::await_answer(c);
  EXPECT_LT(now_ms() - start, 250.0);
  EXPECT_EQ(PQisBusy(c), 1);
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
