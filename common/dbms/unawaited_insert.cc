// INSERTs sent back to back, their answers judged in batches.
#include "common/dbms/unawaited_insert.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/statement.h"

namespace dbms {
namespace {

// An INSERT whose values are all quoted literals, as records are rendered:
// the same statement with $1.. in their place, and the values as texts.
// The server then parses it once per batch rather than once per record.
struct Parameterised {
  std::string sql;
  std::vector<std::string> values;
};

std::optional<Parameterised> parameterise(const char* sql) {
  const char* v = std::strstr(sql, " VALUES(");
  if (!v || std::strncmp(sql, "INSERT INTO ", 12) != 0) return std::nullopt;
  Parameterised out;
  out.sql.assign(sql, static_cast<std::size_t>(v + 8 - sql));
  const char* p = v + 8;
  for (;;) {
    while (*p == ' ') ++p;
    if (*p != '\'') return std::nullopt;
    std::string value;
    for (++p;; ++p) {
      if (*p == '\0') return std::nullopt;
      if (*p == '\'' && p[1] == '\'') {
        value += *p++;
      } else if (*p == '\'') {
        break;
      } else {
        value += *p;
      }
    }
    out.values.push_back(std::move(value));
    out.sql += (out.values.size() > 1 ? ",$" : "$") + std::to_string(out.values.size());
    for (++p; *p == ' ';) ++p;
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p != ')') return std::nullopt;
    break;
  }
  for (++p; *p == ';' || *p == ' ';) ++p;
  if (*p) return std::nullopt;
  out.sql += ')';
  return out;
}

bool send(pg_conn* conn, const char* sql) {
  std::optional<Parameterised> p = parameterise(sql);
  if (!p) return pq::send_unawaited(conn, sql);
  std::vector<const char*> values;
  values.reserve(p->values.size());
  for (const std::string& v : p->values) values.push_back(v.c_str());
  return pq::send_unawaited_prepared(conn, p->sql, values, sql) || pq::send_unawaited(conn, sql);
}

}  // namespace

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
