// libpq calls of the record layer, with the test hook that fails chosen calls.
#include "common/dbms/pq.h"

#include <libpq-fe.h>
#include <strings.h>

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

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

// Statements sent without waiting, per connection; their answers are
// read in the order sent.
struct Pipeline {
  std::vector<std::string> sent;
  // How many of `sent` stood before each sync point sent among them: a
  // failure aborts only the statements up to the next one.
  std::vector<std::size_t> syncs;
  std::vector<Answer> arrived;
  std::string prepared;  // the text of the unnamed statement prepared in this pipeline
};

std::mutex g_pipeline_mutex;
std::map<const pg_conn*, Pipeline>& pipelines() {
  static std::map<const pg_conn*, Pipeline> p;
  return p;
}

bool has_pending(const pg_conn* c) {
  std::lock_guard lock(g_pipeline_mutex);
  auto it = pipelines().find(c);
  return it != pipelines().end() && !it->second.sent.empty();
}

// Pipeline mode takes one statement per text and no COPY: anything else
// runs the ordinary way. A semicolon inside a quoted literal or name ends
// nothing; texts whose quoting this cannot follow (E'', dollar quotes,
// comments) are taken as more than one statement.
bool pipelinable(const char* sql) {
  const char* p = sql;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (strncasecmp(p, "COPY", 4) == 0) return false;
  char quote = 0;  // the quote of the literal or name being read
  for (const char* q = p; *q; ++q) {
    if (quote) {
      if (*q == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (*q == '\'' || *q == '"') {
      if (*q == '\'' && q > p && (q[-1] == 'E' || q[-1] == 'e')) return false;
      quote = *q;
    } else if (*q == '$' || (*q == '-' && q[1] == '-') || (*q == '/' && q[1] == '*')) {
      return false;
    } else if (*q == ';') {
      for (const char* r = q; *r; ++r)
        if (*r != ';' && !std::isspace(static_cast<unsigned char>(*r))) return false;
      break;
    }
  }
  return !quote && *p != '\0';
}

// What the connections were lost to, as libpq first told it.
std::mutex g_loss_mutex;
std::map<const pg_conn*, std::string>& losses() {
  static std::map<const pg_conn*, std::string> l;
  return l;
}

void remember_loss(const pg_conn* c) {
  std::lock_guard lock(g_loss_mutex);
  const char* e = PQerrorMessage(c);
  if (e && *e) losses().emplace(c, e);
}

bool send_extended(pg_conn* c, const char* sql) {
  return PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

// One statement's answer in pipeline mode: its result, then the null that
// ends it. `synced` is set when the sync point came instead.
Result read_answer(pg_conn* c, bool* synced) {
  await_answer(c);
  PGresult* r = PQgetResult(c);
  if (!r) return Result();
  if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
    PQclear(r);
    *synced = true;
    return Result();
  }
  while (PGresult* extra = PQgetResult(c)) {
    bool sync = PQresultStatus(extra) == PGRES_PIPELINE_SYNC;
    PQclear(extra);
    if (sync) {
      *synced = true;
      break;
    }
  }
  return Result(r);
}

// Reads up to a sync point sent among the statements; false when the
// connection was lost first.
bool read_sync(pg_conn* c) {
  for (int nulls = 0; nulls < 2 && PQstatus(c) != CONNECTION_BAD;) {
    PGresult* r = PQgetResult(c);
    if (!r) {
      ++nulls;
      continue;
    }
    nulls = 0;
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) return true;
  }
  return false;
}

// Sends `sql` (when given) behind the outstanding statements, marks the
// sync point, reads every answer and leaves pipeline mode. Returns the
// answer to `sql`.
Result collect(pg_conn* c, const char* sql, bool rerun_aborted = true) {
  std::vector<std::string> sent;
  std::vector<std::size_t> syncs;
  {
    std::lock_guard lock(g_pipeline_mutex);
    sent.swap(pipelines()[c].sent);
    syncs.swap(pipelines()[c].syncs);
    // Whatever runs after the pipeline may replace the unnamed statement.
    pipelines()[c].prepared.clear();
  }
  // A sync point sent behind the last statement ends the pipeline: no
  // other is asked for (its answer would cost a round trip of its own).
  const bool ends_synced = !sql && !syncs.empty() && syncs.back() == sent.size();
  if (ends_synced) syncs.pop_back();
  bool mine = sql && send_extended(c, sql);
  bool synced = !ends_synced && PQpipelineSync(c) != 1;  // no sync point is coming then
  std::vector<Answer> answers;
  auto next_sync = syncs.begin();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    Result r = synced || PQstatus(c) == CONNECTION_BAD ? Result() : read_answer(c, &synced);
    answers.push_back({std::move(sent[i]), std::move(r)});
    for (; next_sync != syncs.end() && *next_sync == i + 1; ++next_sync)
      if (!synced && !read_sync(c)) synced = true;
  }
  Result own = mine && !synced && PQstatus(c) != CONNECTION_BAD ? read_answer(c, &synced) : Result();
  // Up to the sync point; a null marks the end of a statement's answer, two
  // in a row mean nothing more is coming.
  for (int nulls = 0; !synced && nulls < 2 && PQstatus(c) != CONNECTION_BAD;) {
    PGresult* r = PQgetResult(c);
    if (!r) {
      ++nulls;
      continue;
    }
    nulls = 0;
    synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
  }
  // A lost connection's cause, before the calls below put their own
  // complaints in its place.
  if (PQstatus(c) == CONNECTION_BAD) remember_loss(c);
  if (PQexitPipelineMode(c) != 1 && PQstatus(c) == CONNECTION_OK) {
    // Something is still unread: read it away, so that the connection is
    // fit for the ordinary calls again.
    for (int left = 16; left > 0; --left)
      if (PGresult* r = PQgetResult(c)) PQclear(r);
      else if (PQexitPipelineMode(c) == 1) break;
  }
  {
    std::lock_guard lock(g_pipeline_mutex);
    auto& arrived = pipelines()[c].arrived;
    for (Answer& a : answers) arrived.push_back(std::move(a));
  }
  // Not run because an earlier statement of the pipeline failed: it runs
  // now on its own, as it would have without the pipeline. A connection
  // still in pipeline mode (it was lost) takes no statement of that kind.
  if (sql && !mine && !rerun_aborted) return Result();
  if (sql && rerun_aborted && (!mine || (own.get() && PQresultStatus(own.get()) == PGRES_PIPELINE_ABORTED)))
    return PQpipelineStatus(c) == PQ_PIPELINE_OFF ? Result(PQexec(c, sql)) : Result();
  return own;
}

void forget(const pg_conn* c) {
  {
    std::lock_guard lock(g_loss_mutex);
    losses().erase(c);
  }
  std::lock_guard lock(g_pipeline_mutex);
  pipelines().erase(c);
}

// A walk's next FETCH sent before the walk asked for it, per connection:
// its text, until its answer is taken or dropped.
std::mutex g_ahead_mutex;
std::map<const pg_conn*, std::string>& aheads() {
  static std::map<const pg_conn*, std::string> a;
  return a;
}

bool ahead_of(const pg_conn* c, std::string* sql = nullptr) {
  std::lock_guard lock(g_ahead_mutex);
  auto it = aheads().find(c);
  if (it == aheads().end()) return false;
  if (sql) *sql = it->second;
  return true;
}

void forget_ahead(const pg_conn* c) {
  std::lock_guard lock(g_ahead_mutex);
  aheads().erase(c);
}

// The answer of the statement sent ahead, as PQexec would give it: its
// result (the first failure, when one came), or null when none came.
Result read_ahead(pg_conn* c) {
  forget_ahead(c);
  await_answer(c);
  PGresult* kept = nullptr;
  while (PGresult* r = PQgetResult(c)) {
    if (!kept || (PQresultStatus(kept) != PGRES_FATAL_ERROR && PQresultStatus(r) == PGRES_FATAL_ERROR)) {
      if (kept) PQclear(kept);
      kept = r;
    } else {
      PQclear(r);
    }
  }
  if (PQstatus(c) == CONNECTION_BAD) remember_loss(c);
  return Result(kept);
}

}  // namespace

void drop_ahead(pg_conn* c) {
  if (c && ahead_of(c)) read_ahead(c);
}

bool send_ahead(pg_conn* c, const char* sql) {
  if (!c || PQstatus(c) != CONNECTION_OK || has_pending(c) || ahead_of(c)) return false;
  if (PQsendQuery(c, sql) != 1) return false;
  std::lock_guard lock(g_ahead_mutex);
  aheads()[c] = sql;
  return true;
}

bool send_unawaited(pg_conn* c, const char* sql) {
  drop_ahead(c);
  if (!c || PQstatus(c) != CONNECTION_OK || !pipelinable(sql)) return false;
  if (should_fail(Call::Exec)) {
    std::lock_guard lock(g_pipeline_mutex);
    pipelines()[c].arrived.push_back({sql, Result()});
    return true;
  }
  if (PQpipelineStatus(c) == PQ_PIPELINE_OFF && PQenterPipelineMode(c) != 1) return false;
  if (!send_extended(c, sql)) {
    if (!has_pending(c)) PQexitPipelineMode(c);
    return false;
  }
  std::lock_guard lock(g_pipeline_mutex);
  pipelines()[c].sent.emplace_back(sql);
  pipelines()[c].prepared.clear();  // the text took the place of the unnamed statement
  return true;
}

bool send_unawaited_alone(pg_conn* c, const char* sql) {
  drop_ahead(c);
  if (!c || PQstatus(c) != CONNECTION_OK || !pipelinable(sql)) return false;
  // What was sent before it ends at a sync point of its own.
  const std::size_t before = unawaited_count(c);
  if (before != 0) {
    if (PQpipelineSync(c) != 1) return false;
    std::lock_guard lock(g_pipeline_mutex);
    pipelines()[c].syncs.push_back(before);
  }
  if (!send_unawaited(c, sql)) return false;
  std::lock_guard lock(g_pipeline_mutex);
  Pipeline& p = pipelines()[c];
  // A fault made in place of sending sent nothing to mark.
  if (p.sent.size() == before) return true;
  if (PQpipelineSync(c) == 1) p.syncs.push_back(p.sent.size());
  return true;
}

bool send_unawaited_prepared(pg_conn* c, const std::string& sql, const std::vector<const char*>& values,
                             const char* report_text) {
  drop_ahead(c);
  if (!c || PQstatus(c) != CONNECTION_OK) return false;
  // The literals it stands for keep their backslashes only so.
  const char* conforming = PQparameterStatus(c, "standard_conforming_strings");
  if (!conforming || std::strcmp(conforming, "on") != 0) return false;
  if (should_fail(Call::Exec)) {
    std::lock_guard lock(g_pipeline_mutex);
    pipelines()[c].arrived.push_back({report_text, Result()});
    return true;
  }
  if (PQpipelineStatus(c) == PQ_PIPELINE_OFF && PQenterPipelineMode(c) != 1) return false;
  bool prepared;
  {
    std::lock_guard lock(g_pipeline_mutex);
    prepared = pipelines()[c].prepared == sql;
  }
  if (!prepared) {
    if (PQsendPrepare(c, "", sql.c_str(), 0, nullptr) != 1) {
      if (!has_pending(c)) PQexitPipelineMode(c);
      return false;
    }
    std::lock_guard lock(g_pipeline_mutex);
    pipelines()[c].sent.emplace_back(sql);
    pipelines()[c].prepared = sql;
  }
  if (PQsendQueryPrepared(c, "", static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0) != 1) {
    settle(c);
    return false;
  }
  std::lock_guard lock(g_pipeline_mutex);
  pipelines()[c].sent.emplace_back(report_text);
  return true;
}

std::vector<Answer> take_answers(pg_conn* c) {
  std::lock_guard lock(g_pipeline_mutex);
  auto it = pipelines().find(c);
  if (it == pipelines().end()) return {};
  std::vector<Answer> out = std::move(it->second.arrived);
  it->second.arrived.clear();
  if (it->second.sent.empty()) pipelines().erase(it);
  return out;
}

void settle(pg_conn* c) {
  drop_ahead(c);
  if (c && has_pending(c)) collect(c, nullptr);
}

void flush(pg_conn* c) {
  if (c && PQpipelineStatus(c) != PQ_PIPELINE_OFF) PQflush(c);
}

std::size_t unawaited_count(const pg_conn* c) {
  std::lock_guard lock(g_pipeline_mutex);
  auto it = pipelines().find(c);
  return it == pipelines().end() ? 0 : it->second.sent.size();
}

void inject_fault(Call call, int nth, bool sticky) {
  faults()[static_cast<int>(call)] = Fault{nth > 0 ? nth : 1, sticky, false};
}

void clear_faults() { faults() = {}; }

void Result::reset() {
  if (m_result) PQclear(m_result);
  m_result = nullptr;
}

void Connection::reset() {
  if (m_conn) finish(m_conn);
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

bool in_transaction(const pg_conn* c) {
  if (c) settle(const_cast<pg_conn*>(c));
  return c && PQtransactionStatus(c) == PQTRANS_INTRANS;
}

std::string error_text(const pg_conn* c) {
  if (c && PQstatus(c) == CONNECTION_BAD) {
    std::lock_guard lock(g_loss_mutex);
    if (auto it = losses().find(c); it != losses().end()) return it->second;
  }
  const char* e = PQerrorMessage(c);
  return e ? e : "";
}

void finish(pg_conn* c) {
  if (!c) return;
  forget(c);
  forget_ahead(c);
  PQfinish(c);
}

bool reset(pg_conn* c) {
  if (!c) return false;
  settle(c);
  {
    std::lock_guard lock(g_loss_mutex);
    losses().erase(c);
  }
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
  drop_ahead(c);
  if (c && has_pending(c)) {
    if (should_fail(Call::Exec)) {
      settle(c);
      return Result();
    }
    if (pipelinable(sql)) return collect(c, sql);
    settle(c);
    return Result(PQexec(c, sql));
  }
  if (should_fail(Call::Exec)) return Result();
  return Result(PQexec(c, sql));
}

Result exec_behind(pg_conn* c, const char* sql) {
  std::string sent;
  if (c && ahead_of(c, &sent) && sent == sql) {
    Result ahead = read_ahead(c);
    return should_fail(Call::Exec) ? Result() : std::move(ahead);
  }
  drop_ahead(c);
  if (c && has_pending(c) && pipelinable(sql) && !should_fail(Call::Exec)) return collect(c, sql, false);
  return exec(c, sql);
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
  drop_ahead(c);
  if (should_fail(Call::PutCopyData)) return false;
  settle(c);
  return c && PQputCopyData(c, data, static_cast<int>(length)) == 1;
}

bool put_copy_end(pg_conn* c) {
  drop_ahead(c);
  if (should_fail(Call::PutCopyEnd)) return false;
  settle(c);
  return c && PQputCopyEnd(c, nullptr) == 1;
}

Result get_result(pg_conn* c) {
  drop_ahead(c);
  if (should_fail(Call::GetResult)) return Result();
  settle(c);
  return Result(c ? PQgetResult(c) : nullptr);
}

}  // namespace dbms::pq
