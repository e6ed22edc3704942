// Statement execution, judging and the message forms.
#include "common/dbms/statement.h"

#include <cstring>

#include "common/dbms/failure_status.h"
#include "shared/record_codes.h"

namespace dbms {

namespace {

// The answers of statements sent unawaited that arrived meanwhile: only a
// failing BEGIN is reported (form C, with the current call's owner and
// caption); the others' answers are not looked at.
void report_answers(DbmsBlock* b) {
  for (pq::Answer& a : pq::take_answers(b->PgConn)) {
    pq::State st = pq::state(a.result.get());
    if (st == pq::State::CommandOk || a.sql != kBeginText) continue;
    const Call* now = current_call();
    Call c = now ? *now : Call{0, nullptr, nullptr, b};
    form_c(c, a.sql.c_str(), a.result.get() ? pq::result_error(a.result.get()) : pq::error_text(b->PgConn));
    show_box(c);
  }
}

}  // namespace

int16_t run_sql_unawaited(DbmsBlock* b, const char* sql) {
  if (pq::send_unawaited(b->PgConn, sql)) return 0;
  Outcome o = run_sql(b, sql, {pq::State::CommandOk});
  if (!o.ok && std::strcmp(sql, kBeginText) == 0) {
    const Call* now = current_call();
    Call c = now ? *now : Call{0, nullptr, nullptr, b};
    form_c(c, sql, o.error);
    show_box(c);
  }
  return o.ok ? 0 : o.status;
}

Outcome run_sql(DbmsBlock* b, const char* sql, std::initializer_list<pq::State> accept) {
  Outcome o;
  o.result = pq::exec(b->PgConn, sql);
  report_answers(b);
  pq::State st = pq::state(o.result.get());
  for (pq::State a : accept) o.ok = o.ok || st == a;
  o.state_number = st == pq::State::Missing ? 7 : static_cast<int>(st);
  if (!o.ok) {
    o.error = o.result.get() ? pq::result_error(o.result.get()) : pq::error_text(b->PgConn);
    o.status = failure_status(b->PgConn, o.result.get());
    // A lost server marks the block unconnected, so callers open it again
    // (or reset it) before their next statement.
    if (o.status == kStatusSessionLost) b->ConnStatus = 1;
  }
  return o;
}

const char* statement_text(const Call& c) {
  if (memchr(c.block->SqlBuffer, '\0', sizeof c.block->SqlBuffer)) return c.block->SqlBuffer;
  compose(c, "ErrorMSG=%s\nPQexec(\"%.200s\")", "statement does not end inside SqlBuffer (163840 bytes)",
          c.block->SqlBuffer);
  show_box(c);
  c.block->Status = rec::B_DATA_BUFFER_ERROR;
  return nullptr;
}

int16_t row_text_overflow(const Call& c) {
  compose(c, "ErrorMSG=%s", "row text does not fit in SqlBuffer (163840 bytes)");
  show_box(c);
  return rec::B_DATA_BUFFER_ERROR;
}

int16_t fatal_failure(const Call& c, Outcome& o, const char* sql, bool may_end) {
  compose(c, "ErrorMSG=%s\nStatus=%d\nPQexec(\"%s\")", o.error.c_str(), o.state_number, sql);
  o.result.reset();
  drop_connection(c.block);
  if (may_end) end_if_shown(c);
  return o.status;
}

void form_a(const Call& c, const std::string& error, const char* sql) {
  compose(c, "ErrorMSG=%s\nPQexec(\"%s\")", error.c_str(), sql);
}

void form_c(const Call& c, const char* sql, const std::string& error) {
  compose(c, "PQexec(\"%s\")\n%s", sql, error.c_str());
}

void form_d(const Call& c, const char* sql, const std::string& error) {
  compose(c, "error\nPQexec(\"%s\")\n%s", sql, error.c_str());
}

void form_e(const Call& c, const char* sql, const std::string& error) {
  compose(c, "error\nPQexec(\"%s\")\n[%s]", sql, error.c_str());
}

void form_f(const Call& c, const std::string& error, int state) {
  compose(c, "ErrorMSG=%s\nStatus=%d", error.c_str(), state);
}

}  // namespace dbms
