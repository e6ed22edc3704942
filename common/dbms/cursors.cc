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

int32_t declare_select(const Call& c, Walk walk) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  b->RowCount[f] = 0;
  b->CursorState[f] = kCursorNoBatch;
  const char* sql = statement_text(c);
  if (!sql) return c.block->Status;
  // A walk's DECLARE travels with its first FETCH: its answer, and a
  // failure's report, come with that FETCH's.
  if (walk == Walk::Yes && pq::send_unawaited(b->PgConn, sql)) {
    expect_declare(b, sql, c.function_no);
    // Behind a walk's travelling END the caller still has the rows of that
    // walk to work through: the server plans this cursor meanwhile.
    if (walk_end_travelling(b)) pq::flush(b->PgConn);
    return finish_with(c, 0);
  }
  // Behind a walk's END that lost the server nothing runs.
  if (walk == Walk::Yes)
    if (int16_t lost = answer_walk_end(b)) return finish_with(c, lost);
  Outcome o = run_sql(b, sql, {State::CommandOk});
  if (o.ok) return finish_with(c, 0);
  return finish_with(c, declare_failure(c, o, sql));
}

namespace {

// A walk's failed FETCH: the message of the fatal form is shown and the
// status comes back for the walk's caller to answer for. The connection
// stays for the caller to end its transaction on, unless it was lost.
int16_t walk_failure(const Call& c, Outcome& o, const char* sql) {
  compose(c, "ErrorMSG=%s\nStatus=%d\nPQexec(\"%s\")", o.error.c_str(), o.state_number, sql);
  o.result.reset();
  if (!pq::connected(c.block->PgConn)) drop_connection(c.block);
  show_box(c);
  return o.status;
}

}  // namespace

int32_t fetch(const Call& c, uint32_t batch_size, Walk walk) {
  check_host(c);
  if (!slot_ok(c)) return c.block->Status;
  DbmsBlock* b = c.block;
  const int f = c.slot();
  const bool walking = walk != Walk::None;
  int16_t status = 0;
  if (b->RowCount[f] != 0) --b->RowCount[f];
  if (b->RowCount[f] == 0 && b->CursorState[f] != kCursorLastBatch) {
    if (b->CursorState[f] != kCursorNoBatch) query_clear(c);
    const char* sql = statement_text(c);
    if (!sql) return c.block->Status;
    int16_t declare_status = 0;
    Outcome o = walking ? run_sql_behind(b, sql, {State::TuplesOk, State::CommandOk}, &declare_status)
                        : run_sql(b, sql, {State::TuplesOk, State::CommandOk});
    if (declare_status != 0) {
      // The walk's DECLARE failed and was reported as such: the FETCH
      // behind it never ran.
      release_slot(b, f);
      b->RowCount[f] = 0;
      b->BatchCount[f] = 0;
      b->CursorState[f] = kCursorNoBatch;
      return finish_with(c, declare_status);
    }
    if (!o.ok) status = walking ? walk_failure(c, o, sql) : fatal_failure(c, o, sql);
    release_slot(b, f);
    b->CursorResult[f] = o.result.release();
    uint32_t n = static_cast<uint32_t>(pq::rows(b->CursorResult[f]));
    b->RowCount[f] = n;
    b->BatchCount[f] = n;
    b->CursorState[f] = kCursorBatchHeld;
    if (n != 0 && batch_size != 0 && n != batch_size) b->CursorState[f] = kCursorLastBatch;
    // A full batch of a walk that uses every row: the next one is asked
    // for now, and taken when the walk reaches it.
    if (walk == Walk::Ahead && o.ok && n != 0 && n == batch_size) pq::send_ahead(b->PgConn, sql);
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
    // A walk's caller reads the row from the result itself (walk_row).
    int row = static_cast<int>(b->BatchCount[f] - b->RowCount[f]);
    if (walking ? !row_fits(batch, row) : !render_row(b, batch, row)) status = row_text_overflow(c);
  }
  return finish_with(c, status);
}

pg_result* take_last_batch(DbmsBlock* b, int f, int* next_row) {
  if (f < 0 || static_cast<std::size_t>(f) >= kDbmsFileSlots || b->CursorState[f] != kCursorLastBatch) return nullptr;
  int row = 0;
  if (!walk_row(b, f, &row)) return nullptr;
  pg_result* batch = b->CursorResult[f];
  *next_row = row + 1;
  // The cursor is at its end: the slot answers its next fetch with no row.
  b->CursorResult[f] = nullptr;
  b->RowCount[f] = 0;
  b->BatchCount[f] = 0;
  return batch;
}

const pg_result* walk_row(const DbmsBlock* b, int f, int* row) {
  if (f < 0 || static_cast<std::size_t>(f) >= kDbmsFileSlots || b->RowCount[f] == 0) return nullptr;
  const pg_result* batch = b->CursorResult[f];
  if (!batch || b->RowCount[f] > b->BatchCount[f] || b->BatchCount[f] > static_cast<uint32_t>(pq::rows(batch)))
    return nullptr;
  *row = static_cast<int>(b->BatchCount[f] - b->RowCount[f]);
  return batch;
}

}  // namespace dbms
