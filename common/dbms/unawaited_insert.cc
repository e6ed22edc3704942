// INSERTs sent back to back, their answers judged in batches.
#include "common/dbms/unawaited_insert.h"

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/statement.h"

namespace dbms {

int32_t insert_unawaited(const Call& c) {
  check_host(c);
  const char* sql = statement_text(c);
  if (!sql) return c.block->Status;
  pg_conn* conn = c.block->PgConn;
  if (!pq::send_unawaited(conn, sql)) {
    // The ordinary insert would read the outstanding answers unjudged.
    int32_t earlier = read_unawaited(c);
    return earlier != 0 ? earlier : insert(c);
  }
  if (pq::unawaited_count(conn) >= kUnawaitedBatch) return read_unawaited(c);
  return finish_with(c, 0);
}

int32_t read_unawaited(const Call& c) {
  DbmsBlock* b = c.block;
  pq::settle(b->PgConn);
  for (pq::Answer& a : pq::take_answers(b->PgConn)) {
    const pg_result* r = a.result.get();
    pq::State st = pq::state(r);
    // The first failure is the one to report: those after it were skipped.
    if (st == pq::State::CommandOk) continue;
    form_a(c, r ? pq::result_error(r) : pq::error_text(b->PgConn), a.sql.c_str());
    show_box(c);
    return finish_with(c, failure_status(b->PgConn, r));
  }
  return finish_with(c, 0);
}

}  // namespace dbms
