// COPY ... FROM STDIN: start, one data line per call, the end-of-data line,
// and the end, whose result says whether the rows went in.
#include <cstring>

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/statement.h"

namespace dbms {
namespace {

int16_t copy_call_failed(const Call& c) {
  DbmsBlock* b = c.block;
  show_box(c);
  return finish_with(c, failure_status(b->PgConn, nullptr));
}

}  // namespace

int32_t copy_in(const Call& c) {
  check_host(c);
  const char* sql = statement_text(c);
  if (!sql) return c.block->Status;
  Outcome o = run_sql(c.block, sql, {pq::State::CopyIn});
  if (o.ok) return finish_with(c, 0);
  form_a(c, o.error, sql);
  show_box(c);
  return finish_with(c, o.status);
}

int32_t put_line(const Call& c) {
  check_host(c);
  DbmsBlock* b = c.block;
  const char* line = statement_text(c);
  if (!line) return b->Status;
  if (pq::put_copy_data(b->PgConn, line, std::strlen(line))) return finish_with(c, 0);
  compose(c, "ErrorMSG=%s\nPQputline(\"%s\")", pq::error_text(b->PgConn).c_str(), line);
  return copy_call_failed(c);
}

int32_t put_line_ending(const Call& c) {
  check_host(c);
  DbmsBlock* b = c.block;
  static const char kEnd[] = "\\.\n";
  if (pq::put_copy_data(b->PgConn, kEnd, sizeof kEnd - 1)) return finish_with(c, 0);
  compose(c, "ErrorMSG=%s\nPQputline()", pq::error_text(b->PgConn).c_str());
  return copy_call_failed(c);
}

int32_t end_copy(const Call& c) {
  check_host(c);
  DbmsBlock* b = c.block;
  if (!pq::put_copy_end(b->PgConn)) {
    compose(c, "ErrorMSG=%s\nPQendcopy()", pq::error_text(b->PgConn).c_str());
    return copy_call_failed(c);
  }
  // The copy's own result tells whether the rows went in (a duplicate key,
  // a bad line); read every result so that the connection is ready again.
  int16_t status = 0;
  std::string error;
  bool any = false;
  while (true) {
    pq::Result r = pq::get_result(b->PgConn);
    if (!r.get()) break;
    any = true;
    if (pq::state(r.get()) != pq::State::CommandOk && status == 0) {
      status = failure_status(b->PgConn, r.get());
      error = pq::result_error(r.get());
    }
  }
  if (!any && status == 0) {
    status = failure_status(b->PgConn, nullptr);
    error = pq::error_text(b->PgConn);
  }
  if (status == 0) return finish_with(c, 0);
  compose(c, "ErrorMSG=%s\nPQendcopy()", error.c_str());
  show_box(c);
  return finish_with(c, status);
}

}  // namespace dbms
