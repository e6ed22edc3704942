// Statement execution, judging and the message forms.
#include "common/dbms/statement.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "common/dbms/failure_status.h"
#include "shared/record_codes.h"

namespace dbms {

namespace {

// The walks' DECLAREs whose answers have not arrived, per block.
struct ExpectedDeclare {
  std::string sql;
  int32_t function_no = 0;
};
std::mutex g_declare_mutex;
std::map<const DbmsBlock*, ExpectedDeclare>& expected_declares() {
  static std::map<const DbmsBlock*, ExpectedDeclare> d;
  return d;
}

bool take_expected(const DbmsBlock* b, const std::string& sql, ExpectedDeclare& out) {
  std::lock_guard lock(g_declare_mutex);
  auto it = expected_declares().find(b);
  if (it == expected_declares().end() || it->second.sql != sql) return false;
  out = std::move(it->second);
  expected_declares().erase(it);
  return true;
}

// The walks' ENDs whose answers have not arrived, per block (their texts),
// and the status the last one to arrive gave.
std::map<const DbmsBlock*, std::string>& expected_ends() {
  static std::map<const DbmsBlock*, std::string> e;
  return e;
}
std::map<const DbmsBlock*, int16_t>& end_statuses() {
  static std::map<const DbmsBlock*, int16_t> e;
  return e;
}

bool take_expected_end(const DbmsBlock* b, const std::string& sql) {
  std::lock_guard lock(g_declare_mutex);
  auto it = expected_ends().find(b);
  if (it == expected_ends().end() || it->second != sql) return false;
  expected_ends().erase(it);
  return true;
}

bool end_expected(const DbmsBlock* b) {
  std::lock_guard lock(g_declare_mutex);
  return expected_ends().count(b) != 0;
}

void judge_failure(DbmsBlock* b, Outcome& o) {
  o.error = o.result.get() ? pq::result_error(o.result.get()) : pq::error_text(b->PgConn);
  o.status = failure_status(b->PgConn, o.result.get());
  // A lost server marks the block unconnected, so callers open it again
  // (or reset it) before their next statement.
  if (o.status == kStatusSessionLost) b->ConnStatus = 1;
}


// The answers of statements sent unawaited that arrived meanwhile: a
// failing BEGIN is reported (form C, with the current call's owner and
// caption), a walk's failed DECLARE as its own call would have reported
// it (its status into `declare_status`), a walk's END as an awaited END
// is judged (its status kept for walk_end_status); the others' answers
// are not looked at. A walk's END that lost the server leaves the
// statements behind it unrun: they report nothing, and its status goes
// into `declare_status` for the statement this call runs.
void report_answers(DbmsBlock* b, int16_t* declare_status = nullptr) {
  bool lost_behind = false;
  for (pq::Answer& a : pq::take_answers(b->PgConn)) {
    pq::State st = pq::state(a.result.get());
    ExpectedDeclare declare;
    const bool walk_declare = take_expected(b, a.sql, declare);
    const bool walk_end = !walk_declare && take_expected_end(b, a.sql);
    if (lost_behind) continue;
    const Call* now = current_call();
    Call c = now ? *now : Call{0, nullptr, nullptr, b};
    if (walk_end) {
      Outcome o;
      o.result = std::move(a.result);
      o.ok = st == pq::State::CommandOk;
      o.state_number = st == pq::State::Missing ? 7 : static_cast<int>(st);
      if (!o.ok) judge_failure(b, o);
      c.function_no = rec::B_END_TRANSACTION;
      const int16_t status = end_answer(c, a.sql.c_str(), o);
      {
        std::lock_guard lock(g_declare_mutex);
        end_statuses()[b] = status;
      }
      if (status != 0 && !pq::connected(b->PgConn)) {
        lost_behind = true;
        if (declare_status && *declare_status == 0) *declare_status = status;
      }
      continue;
    }
    if (st == pq::State::CommandOk) continue;
    if (walk_declare) {
      Outcome o;
      o.result = std::move(a.result);
      o.state_number = st == pq::State::Missing ? 7 : static_cast<int>(st);
      judge_failure(b, o);
      c.function_no = declare.function_no;
      int16_t status = declare_failure(c, o, declare.sql.c_str());
      if (declare_status && *declare_status == 0) *declare_status = status;
      continue;
    }
    if (a.sql != kBeginText) continue;
    form_c(c, a.sql.c_str(), a.result.get() ? pq::result_error(a.result.get()) : pq::error_text(b->PgConn));
    show_box(c);
  }
}

}  // namespace

bool walk_end_travelling(const DbmsBlock* b) { return end_expected(b); }

int16_t answer_walk_end(DbmsBlock* b) {
  if (!end_expected(b)) return 0;
  pq::settle(b->PgConn);
  int16_t lost = 0;
  report_answers(b, &lost);
  // An answer that never came (a fault made in place of sending) leaves
  // nothing to wait for.
  std::lock_guard lock(g_declare_mutex);
  expected_ends().erase(b);
  return lost;
}

void expect_end(DbmsBlock* b, const char* sql) {
  std::lock_guard lock(g_declare_mutex);
  expected_ends()[b] = sql;
  end_statuses().erase(b);
}

int16_t walk_end_status(DbmsBlock* b) {
  answer_walk_end(b);
  std::lock_guard lock(g_declare_mutex);
  auto it = end_statuses().find(b);
  if (it == end_statuses().end()) return 0;
  const int16_t status = it->second;
  end_statuses().erase(it);
  return status;
}

int16_t run_sql_unawaited(DbmsBlock* b, const char* sql) {
  if (pq::send_unawaited(b->PgConn, sql)) return 0;
  // Behind a walk's END that lost the server nothing runs.
  if (int16_t lost = answer_walk_end(b)) return lost;
  Outcome o = run_sql(b, sql, {pq::State::CommandOk});
  if (!o.ok && std::strcmp(sql, kBeginText) == 0) {
    const Call* now = current_call();
    Call c = now ? *now : Call{0, nullptr, nullptr, b};
    form_c(c, sql, o.error);
    show_box(c);
  }
  return o.ok ? 0 : o.status;
}

namespace {

Outcome judged(DbmsBlock* b, pq::Result result, std::initializer_list<pq::State> accept) {
  Outcome o;
  o.result = std::move(result);
  pq::State st = pq::state(o.result.get());
  for (pq::State a : accept) o.ok = o.ok || st == a;
  o.state_number = st == pq::State::Missing ? 7 : static_cast<int>(st);
  if (!o.ok) judge_failure(b, o);
  return o;
}

}  // namespace

Outcome run_sql(DbmsBlock* b, const char* sql, std::initializer_list<pq::State> accept) {
  pq::Result r = pq::exec(b->PgConn, sql);
  // Judged before the answers that came with it are reported: a report
  // may finish the connection.
  Outcome o = judged(b, std::move(r), accept);
  report_answers(b);
  return o;
}

Outcome run_sql_behind(DbmsBlock* b, const char* sql, std::initializer_list<pq::State> accept,
                       int16_t* declare_status) {
  *declare_status = 0;
  pq::Result r = pq::exec_behind(b->PgConn, sql);
  Outcome o = judged(b, std::move(r), accept);
  report_answers(b, declare_status);
  return o;
}

void expect_declare(DbmsBlock* b, const char* sql, int32_t function_no) {
  std::lock_guard lock(g_declare_mutex);
  expected_declares()[b] = ExpectedDeclare{sql, function_no};
}

int16_t declare_failure(const Call& c, Outcome& o, const char* sql) {
  if (c.function_no == 0) {
    form_f(c, o.error, o.state_number);
    show_ok(c);
    return rec::B_INVALID_OPERATION;
  }
  return fatal_failure(c, o, sql);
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
