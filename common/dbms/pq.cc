// libpq calls of the record layer, with the test hook that fails chosen calls.
#include "common/dbms/pq.h"

#include <libpq-fe.h>

#include <array>
#include <cstring>

namespace dbms::pq {
namespace {

struct Fault {
  int countdown = 0;  // calls left before the failing one; 0 = none armed
  bool sticky = false;
  bool failing = false;
};

std::array<Fault, 5>& faults() {
  static std::array<Fault, 5> f;
  return f;
}

// True when this call of the kind is to fail.
bool should_fail(Call call) {
  Fault& f = faults()[static_cast<int>(call)];
  if (f.failing) return true;
  if (f.countdown == 0) return false;
  if (--f.countdown > 0) return false;
  if (f.sticky) f.failing = true;
  return true;
}

}  // namespace

void inject_fault(Call call, int nth, bool sticky) {
  faults()[static_cast<int>(call)] = Fault{nth > 0 ? nth : 1, sticky, false};
}

void clear_faults() { faults() = {}; }

void Result::reset() {
  if (m_result) PQclear(m_result);
  m_result = nullptr;
}

void Connection::reset() {
  if (m_conn) PQfinish(m_conn);
  m_conn = nullptr;
}

pg_conn* connect_string(const std::string& conninfo) {
  if (should_fail(Call::Connect)) return PQconnectdb("host=/nonexistent port=1 connect_timeout=1");
  return PQconnectdb(conninfo.c_str());
}

pg_conn* connect_params(const char* const* keywords, const char* const* values) {
  if (should_fail(Call::Connect)) return PQconnectdb("host=/nonexistent port=1 connect_timeout=1");
  return PQconnectdbParams(keywords, values, 0);
}

bool connected(const pg_conn* c) { return c && PQstatus(c) == CONNECTION_OK; }

bool in_transaction(const pg_conn* c) { return c && PQtransactionStatus(c) == PQTRANS_INTRANS; }

std::string error_text(const pg_conn* c) {
  const char* e = PQerrorMessage(c);
  return e ? e : "";
}

void finish(pg_conn* c) {
  if (c) PQfinish(c);
}

bool reset(pg_conn* c) {
  if (!c) return false;
  PQreset(c);
  return PQstatus(c) == CONNECTION_OK;
}

std::string quote_literal(pg_conn* c, std::string_view text) {
  if (c) {
    if (char* q = PQescapeLiteral(c, text.data(), text.size())) {
      std::string out(q);
      PQfreemem(q);
      return out;
    }
  }
  // Without a connection: standard-conforming quoting, quotes doubled.
  std::string out = "'";
  for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
  return out + "'";
}

int backend_pid(const pg_conn* c) { return c ? PQbackendPID(c) : 0; }

Result exec(pg_conn* c, const char* sql) {
  if (should_fail(Call::Exec)) return Result();
  return Result(PQexec(c, sql));
}

State state(const pg_result* r) {
  if (!r) return State::Missing;
  switch (PQresultStatus(r)) {
    case PGRES_EMPTY_QUERY: return State::Empty;
    case PGRES_COMMAND_OK: return State::CommandOk;
    case PGRES_TUPLES_OK: return State::TuplesOk;
    case PGRES_COPY_OUT: return State::CopyOut;
    case PGRES_COPY_IN: return State::CopyIn;
    default: return State::Failed;
  }
}

int rows(const pg_result* r) { return r ? PQntuples(r) : 0; }
int columns(const pg_result* r) { return r ? PQnfields(r) : 0; }

const char* column_name(const pg_result* r, int column) {
  const char* n = PQfname(r, column);
  return n ? n : "";
}

const char* value(const pg_result* r, int row, int column) {
  const char* v = PQgetvalue(r, row, column);
  return v ? v : "";
}

std::size_t value_length(const pg_result* r, int row, int column) {
  int n = PQgetlength(r, row, column);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

const char* command_tuples(pg_result* r) { return r ? PQcmdTuples(r) : ""; }
const char* command_status(pg_result* r) { return r ? PQcmdStatus(r) : ""; }

std::string result_error(const pg_result* r) {
  const char* e = r ? PQresultErrorMessage(r) : nullptr;
  return e ? e : "";
}

std::string sqlstate(const pg_result* r) {
  const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return s ? s : "";
}

void clear(pg_result* r) {
  if (r) PQclear(r);
}

bool put_copy_data(pg_conn* c, const char* data, std::size_t length) {
  if (should_fail(Call::PutCopyData)) return false;
  return c && PQputCopyData(c, data, static_cast<int>(length)) == 1;
}

bool put_copy_end(pg_conn* c) {
  if (should_fail(Call::PutCopyEnd)) return false;
  return c && PQputCopyEnd(c, nullptr) == 1;
}

Result get_result(pg_conn* c) {
  if (should_fail(Call::GetResult)) return Result();
  return Result(c ? PQgetResult(c) : nullptr);
}

}  // namespace dbms::pq
