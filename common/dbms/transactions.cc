// Transactions: BEGIN, and END; or ABORT; with the server's answer read.
#include <cstring>

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/statement.h"
#include "common/dbms/text_util.h"

namespace dbms {

// BEGIN's answer is not waited for: it travels with the next statement
// (one round trip for both). A failing BEGIN is reported in form C when
// its answer arrives, and the statement after it fails in its own right
// (it runs outside a transaction, or on the lost connection). A failure
// known at once (no connection) gives its status here.
int32_t begin_transaction(const Call& c) {
  check_host(c);
  DbmsBlock* b = c.block;
  copy_text(b->SqlBuffer, sizeof b->SqlBuffer, kBeginText);
  int16_t status = run_sql_unawaited(b, b->SqlBuffer);
  b->TranError = 0;
  return finish_with(c, status);
}

int16_t end_answer(const Call& c, const char* sql, Outcome& o) {
  if (!o.ok) {
    form_c(c, sql, o.error);
    show_box(c);
    return o.status;
  }
  // The server answers END; with ROLLBACK when the transaction had failed:
  // nothing was committed.
  if (std::strcmp(sql, "END;") == 0 && std::strcmp(pq::command_status(o.result.get()), "ROLLBACK") == 0) {
    form_c(c, sql, "ROLLBACK");
    show_box(c);
    return kStatusTransactionAborted;
  }
  return 0;
}

// A walk's END is not waited for when it can be sent so: a sync point
// behind it keeps its failure from aborting what is sent after it, and its
// answer is judged when it arrives.
int32_t end_transaction(const Call& c, Walk walk) {
  check_host(c);
  DbmsBlock* b = c.block;
  const bool abort = b->TranError != 0;
  const char* sql = abort ? "ABORT;" : "END;";
  if (walk != Walk::None && pq::send_unawaited_alone(b->PgConn, sql)) {
    expect_end(b, sql);
    return finish_with(c, 0);
  }
  Outcome o = run_sql(b, sql, {pq::State::CommandOk});
  return finish_with(c, end_answer(c, sql, o));
}

}  // namespace dbms
