// Statement functions that run the caller's SQL once and judge the result.
#include <cstring>

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/number_text.h"
#include "common/dbms/row_text.h"
#include "common/dbms/statement.h"
#include "shared/record_codes.h"

namespace dbms {
namespace {

using pq::State;

// The statement functions' common start: the check, the caller's text.
const char* start(const Call& c) {
  check_host(c);
  return statement_text(c);
}

using Form = void (*)(const Call&, const char*, const std::string&);

// The end of a failed statement: its message composed in `form` and shown,
// and `status` left in the block.
int32_t failed(const Call& c, Form form, const char* sql, const Outcome& o, int16_t status) {
  form(c, sql, o.error);
  show_box(c);
  return finish_with(c, status);
}
int32_t failed(const Call& c, Form form, const char* sql, const Outcome& o) { return failed(c, form, sql, o, o.status); }

// Runs the caller's text as a command; a failure shows `form` and gives
// its status.
int32_t command(const Call& c, Form form) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::CommandOk});
  if (o.ok) return finish_with(c, 0);
  return failed(c, form, sql, o);
}

void form_a_swapped(const Call& c, const char* sql, const std::string& error) { form_a(c, error, sql); }

// RowCount of the call's file, when FileNo names a slot.
void set_row_count(const Call& c, uint32_t n) {
  if (c.slot() >= 0) c.block->RowCount[c.slot()] = n;
}

// Renders row 0 of a result; a row too long for SqlBuffer becomes status 22.
int16_t first_row(const Call& c, const pg_result* r) {
  return render_row(c.block, r, 0) ? 0 : row_text_overflow(c);
}

}  // namespace

int32_t get_equal(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::TuplesOk});
  if (!o.ok) {
    set_row_count(c, 0);
    // Callers read a failed keyed read as "not found", except when the
    // server could not be reached: the row may well exist.
    return failed(c, form_d, sql, o, server_unreachable(o.status) ? o.status : int16_t{rec::B_KEY_NOT_FOUND});
  }
  int n = pq::rows(o.result.get());
  set_row_count(c, static_cast<uint32_t>(n));
  if (n == 0) return finish_with(c, rec::B_KEY_NOT_FOUND);
  return finish_with(c, first_row(c, o.result.get()));
}

int32_t insert(const Call& c) { return command(c, form_a_swapped); }

int32_t insert_dup_ignore(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  DbmsBlock* b = c.block;
  // Inside a transaction the duplicate must not abort the whole of it.
  bool guarded = pq::in_transaction(b->PgConn) && run_sql(b, "SAVEPOINT yorb_dup_ignore", {State::CommandOk}).ok;
  Outcome o = run_sql(b, sql, {State::CommandOk});
  bool duplicate = !o.ok && o.status == rec::B_DUPLICATES_ERROR;
  // Any other failure leaves the transaction failed, as it would be without
  // the savepoint.
  if (guarded && duplicate) run_sql(b, "ROLLBACK TO SAVEPOINT yorb_dup_ignore", {State::CommandOk});
  if (guarded && (o.ok || duplicate)) run_sql(b, "RELEASE SAVEPOINT yorb_dup_ignore", {State::CommandOk});
  if (o.ok || duplicate) return finish_with(c, 0);
  return failed(c, form_a_swapped, sql, o);
}

int32_t update(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::CommandOk});
  if (o.ok) {
    set_row_count(c, static_cast<uint32_t>(read_count(pq::command_tuples(o.result.get()))));
    return finish_with(c, 0);
  }
  // Fatal only with an owner window; without one the caller gets the status.
  return finish_with(c, fatal_failure(c, o, sql, c.owner != 0));
}

int32_t remove(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::CommandOk});
  set_row_count(c, static_cast<uint32_t>(read_count(pq::command_tuples(o.result.get()))));
  if (o.ok) return finish_with(c, 0);
  return failed(c, form_c, sql, o);
}

int32_t create(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::CommandOk});
  if (o.ok) return finish_with(c, 0);
  return finish_with(c, fatal_failure(c, o, sql));
}

int32_t schema_change(const Call& c) { return command(c, form_c); }

int32_t vacuum_analyze(const Call& c) {
  int32_t status = command(c, form_c);
  return finish_with(c, status == 0 ? 0 : rec::B_IO_ERROR);
}

int32_t close_cursor(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  // Not judged, and not waited for: the answer travels with the next
  // statement. Callers close cursors on their way out, also after
  // failures; a failed CLOSE inside a transaction makes its END roll back.
  return finish_with(c, run_sql_unawaited(c.block, sql));
}

int32_t stat(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::TuplesOk});
  if (!o.ok) {
    set_row_count(c, 0);
    return failed(c, form_d, sql, o);
  }
  int16_t status = first_row(c, o.result.get());
  // An estimate of -1 (never analysed) counts as no rows.
  const char* eq = std::strchr(c.block->SqlBuffer, '=');
  set_row_count(c, static_cast<uint32_t>(read_count(eq ? eq + 1 : c.block->SqlBuffer)));
  return finish_with(c, status);
}

int32_t current_date(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::TuplesOk});
  if (!o.ok) return failed(c, form_d, sql, o);
  int16_t status = first_row(c, o.result.get());
  // "date=yyyy-mm-dd": year at 6-9, month at 11-12, day at 14-15 (from 1).
  const char* s = c.block->SqlBuffer;
  char* out = c.buffer();
  std::memcpy(out, s + 5, 4);
  std::memcpy(out + 4, s + 10, 2);
  std::memcpy(out + 6, s + 13, 2);
  out[8] = '\0';
  c.block->ServerDate = static_cast<uint32_t>(read_count(out));
  return finish_with(c, status);
}

int32_t function(const Call& c) {
  const char* sql = start(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {State::TuplesOk});
  if (!o.ok && !o.error.empty()) {
    form_d(c, sql, o.error);
    show_box(c);
  }
  int16_t status = first_row(c, o.result.get());
  return finish_with(c, o.ok ? status : o.status);
}

int32_t any_query_command(const Call& c) { return command(c, form_e); }

}  // namespace dbms
