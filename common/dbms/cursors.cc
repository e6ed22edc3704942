// Results kept per FileNo: the selected result handed out row by row, the
// cursor fetched in batches, and the all-rows query.
#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/row_text.h"
#include "common/dbms/statement.h"
#include "shared/record_codes.h"

namespace dbms {
namespace {

using pq::State;

// A FileNo outside the per-file arrays is refused before anything is touched.
bool slot_ok(const Call& c) {
  if (c.slot() >= 0) return true;
  compose(c, "ErrorMSG=FileNo %d outside 0-500", c.file_no);
  show_box(c);
  c.block->Status = kStatusInvalidFileNo;
  return false;
}

void release_slot(DbmsBlock* b, int f) {
  pq::clear(b->CursorResult[f]);
  b->CursorResult[f] = nullptr;
}

// The start of a query whose result the slot keeps: the slot's old result
// is released first. Null when the call ended before the query (Status set).
const char* start_kept_query(const Call& c) {
  check_host(c);
  if (!slot_ok(c)) return nullptr;
  const char* sql = statement_text(c);
  if (!sql) return nullptr;
  release_slot(c.block, c.slot());
  return sql;
}

void keep_result(DbmsBlock* b, int f, Outcome& o) {
  b->CursorResult[f] = o.result.release();
  b->RowCount[f] = static_cast<uint32_t>(pq::rows(b->CursorResult[f]));
}

}  // namespace

int32_t query_clear(const Call& c) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  release_slot(c.block, c.slot());
  return finish_with(c, 0);
}

int32_t any_query_tuples(const Call& c) {
  const char* sql = start_kept_query(c);
  if (!sql) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  Outcome o = run_sql(b, sql, {State::TuplesOk});
  if (!o.ok) {
    form_e(c, sql, o.error);
    show_box(c);
    return finish_with(c, o.status);
  }
  keep_result(b, f, o);
  int16_t status = 0;
  if (!render_rows(b, b->CursorResult[f])) {
    b->RowCount[f] = 0;
    status = row_text_overflow(c);
  }
  Call clear = c;
  clear.function_no = rec::DB_RELEASE_RESULT;
  query_clear(clear);
  return finish_with(c, status);
}

int32_t query_select(const Call& c) {
  const char* sql = start_kept_query(c);
  if (!sql) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  Outcome o = run_sql(b, sql, {State::TuplesOk});
  if (!o.ok) {
    b->RowCount[f] = 0;
    return finish_with(c, fatal_failure(c, o, sql));
  }
  keep_result(b, f, o);
  return finish_with(c, 0);
}

int32_t query_select_get(const Call& c, int32_t row) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  DbmsBlock* b = c.block;
  const pg_result* kept = b->CursorResult[c.slot()];
  if (!kept) {
    clear_row_text(b);
    return finish_with(c, rec::B_INVALID_POSITIONING);
  }
  if (row < 0 || row >= pq::rows(kept)) {
    clear_row_text(b);
    return finish_with(c, rec::B_END_OF_FILE);
  }
  return finish_with(c, render_row(b, kept, row) ? 0 : row_text_overflow(c));
}

int32_t declare_select(const Call& c) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  b->RowCount[f] = 0;
  b->CursorState[f] = kCursorNoBatch;
  const char* sql = statement_text(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(b, sql, {State::CommandOk});
  if (o.ok) return finish_with(c, 0);
  if (c.function_no == 0) {
    form_f(c, o.error, o.state_number);
    show_ok(c);
    return finish_with(c, rec::B_INVALID_OPERATION);
  }
  return finish_with(c, fatal_failure(c, o, sql));
}

int32_t fetch(const Call& c, uint32_t batch_size, bool walk) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  int16_t status = 0;
  if (b->RowCount[f] != 0) --b->RowCount[f];
  if (b->RowCount[f] == 0 && b->CursorState[f] != kCursorLastBatch) {
    if (b->CursorState[f] != kCursorNoBatch) query_clear(c);
    const char* sql = statement_text(c);
    if (!sql) return c.block->Status;
    Outcome o = run_sql(b, sql, {State::TuplesOk, State::CommandOk});
    // A walk's caller answers for its own failure: the message is shown,
    // the program goes on.
    if (!o.ok) status = fatal_failure(c, o, sql, !walk);
    if (!o.ok && walk) show_box(c);
    release_slot(b, f);
    b->CursorResult[f] = o.result.release();
    uint32_t n = static_cast<uint32_t>(pq::rows(b->CursorResult[f]));
    b->RowCount[f] = n;
    b->BatchCount[f] = n;
    b->CursorState[f] = kCursorBatchHeld;
    if (n != 0 && batch_size != 0 && n != batch_size) b->CursorState[f] = kCursorLastBatch;
  }
  if (b->RowCount[f] != 0) {
    const pg_result* batch = b->CursorResult[f];
    // Counters a caller has changed cannot point outside the batch.
    if (!batch || b->RowCount[f] > b->BatchCount[f] ||
        b->BatchCount[f] > static_cast<uint32_t>(pq::rows(batch))) {
      b->RowCount[f] = 0;
      clear_row_text(b);
      return finish_with(c, rec::B_INVALID_POSITIONING);
    }
    int row = static_cast<int>(b->BatchCount[f] - b->RowCount[f]);
    if (!render_row(b, batch, row)) status = row_text_overflow(c);
  }
  return finish_with(c, status);
}

}  // namespace dbms
