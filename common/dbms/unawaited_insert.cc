// INSERTs sent back to back, their answers judged in batches.
#include "common/dbms/unawaited_insert.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/statement.h"

namespace dbms {
namespace {

// An INSERT whose values are all quoted literals, as records are rendered:
// the same statement with $1.. in their place, and the values as texts.
// The server then parses it once per batch rather than once per record.
// Kept from insert to insert on the thread, so that a whole table's
// records reuse its room.
struct Parameterised {
  std::string head;                  // "INSERT INTO t(...) VALUES("
  std::size_t count = 0;             // the values of `sql`
  std::string sql;                   // head and $1.. $count
  std::string bytes;                 // the values, each NUL-terminated
  std::vector<std::size_t> starts;   // where each value begins in `bytes`
  std::vector<const char*> values;   // into `bytes`, once it is whole
};

bool parameterise(const char* sql, Parameterised& out) {
  const char* v = std::strstr(sql, " VALUES(");
  if (!v || std::strncmp(sql, "INSERT INTO ", 12) != 0) return false;
  const std::string_view head(sql, static_cast<std::size_t>(v + 8 - sql));
  out.bytes.clear();
  out.starts.clear();
  const char* p = v + 8;
  for (;;) {
    while (*p == ' ') ++p;
    if (*p != '\'') return false;
    out.starts.push_back(out.bytes.size());
    for (++p;; ++p) {
      // The value's bytes up to its next quote go at once.
      const char* run = p;
      while (*p && *p != '\'') ++p;
      out.bytes.append(run, static_cast<std::size_t>(p - run));
      if (*p == '\0') return false;
      if (p[1] != '\'') break;
      out.bytes += '\'';  // a doubled quote stands for one
      ++p;
    }
    out.bytes += '\0';
    for (++p; *p == ' ';) ++p;
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p != ')') return false;
    break;
  }
  for (++p; *p == ';' || *p == ' ';) ++p;
  if (*p) return false;
  if (out.head != head || out.count != out.starts.size()) {
    out.head.assign(head);
    out.count = out.starts.size();
    out.sql = out.head;
    for (std::size_t i = 1; i <= out.count; ++i) out.sql += (i > 1 ? ",$" : "$") + std::to_string(i);
    out.sql += ')';
  }
  out.values.clear();
  for (std::size_t at : out.starts) out.values.push_back(out.bytes.data() + at);
  return true;
}

bool send(pg_conn* conn, const char* sql) {
  thread_local Parameterised p;
  if (!parameterise(sql, p)) return pq::send_unawaited(conn, sql);
  return pq::send_unawaited_prepared(conn, p.sql, p.values, sql) || pq::send_unawaited(conn, sql);
}

UnawaitedBatch g_batch = kUnawaitedBatch;

// The bytes of the INSERTs outstanding on a connection. Each insert adds
// to the count of outstanding statements; when the count has not grown,
// their answers were read in between and the batch starts again. (Other
// statements sent unawaited, a BEGIN, are short and not counted.)
struct OutstandingBytes {
  const pg_conn* conn = nullptr;
  std::size_t count = 0;
  std::size_t bytes = 0;
};

// True when the batch that `sql` has joined is full.
bool batch_full(pg_conn* conn, const char* sql) {
  thread_local OutstandingBytes sent;
  const std::size_t count = pq::unawaited_count(conn);
  if (sent.conn != conn || count <= sent.count) sent = {conn, 0, 0};
  sent.count = count;
  sent.bytes += std::strlen(sql);
  return count >= g_batch.statements || sent.bytes >= g_batch.bytes;
}

}  // namespace

UnawaitedBatch unawaited_batch() { return g_batch; }

UnawaitedBatch set_unawaited_batch(UnawaitedBatch batch) {
  UnawaitedBatch former = g_batch;
  g_batch = batch;
  return former;
}

int32_t insert_unawaited(const Call& c) {
  check_host(c);
  const char* sql = statement_text(c);
  if (!sql) return c.block->Status;
  pg_conn* conn = c.block->PgConn;
  if (!send(conn, sql)) {
    // The ordinary insert would read the outstanding answers unjudged.
    int32_t earlier = read_unawaited(c);
    return earlier != 0 ? earlier : insert(c);
  }
  if (batch_full(conn, sql)) return read_unawaited(c);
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
