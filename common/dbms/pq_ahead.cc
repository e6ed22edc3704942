// A walked cursor's next batch, fetched while the caller works through
// this one. Only a walk of the suite's own code asks for it (the walk
// declared its cursor, walks it forward to its end with one FETCH text and
// ends the walk); statements of the ordinary path never take such a batch
// and are never changed by it.
#include "common/dbms/pq_ahead.h"

#include <libpq-fe.h>

#include <map>
#include <mutex>
#include <string>

namespace dbms::pq {
namespace {

struct Ahead {
  std::string sql;  // the FETCH as sent
  bool on_its_way = false;
  Result batch;
};

std::mutex g_mutex;
std::map<const pg_conn*, Ahead>& kept() {
  static std::map<const pg_conn*, Ahead> k;
  return k;
}

bool on_its_way(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  return it != kept().end() && it->second.on_its_way;
}

// Reads the batch on its way, if any. Not under the lock: the wait is for
// this connection only.
void arrive(pg_conn* c) {
  if (!c || !on_its_way(c)) return;
  await_answer(c);
  PGresult* first = PQgetResult(c);
  while (PGresult* more = PQgetResult(c)) PQclear(more);
  std::lock_guard lock(g_mutex);
  Ahead& a = kept()[c];
  a.batch = Result(first);
  a.on_its_way = false;
}

}  // namespace

bool send_ahead(pg_conn* c, const char* fetch) {
  if (!c || PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF ||
      PQtransactionStatus(c) != PQTRANS_INTRANS || unawaited_count(c) != 0)
    return false;
  std::lock_guard lock(g_mutex);
  if (kept().count(c)) return false;
  if (PQsendQuery(c, fetch) != 1) return false;
  kept()[c] = Ahead{fetch, true, Result()};
  return true;
}

void receive_ahead(pg_conn* c) {
  if (on_its_way(c)) PQconsumeInput(c);
}

void drop_ahead(pg_conn* c) {
  arrive(c);
  ahead::forget(c);
}

bool has_ahead(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  return kept().count(c) != 0;
}

namespace ahead {

void before(pg_conn* c) { arrive(c); }

bool take(pg_conn* c, const char* fetch, Result& batch) {
  arrive(c);
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  if (it == kept().end()) return false;
  bool answers = it->second.sql == fetch;
  if (answers) batch = std::move(it->second.batch);
  kept().erase(it);
  return answers;
}

void keep(pg_conn* c, const std::string& fetch, Result batch) {
  std::lock_guard lock(g_mutex);
  kept()[c] = Ahead{fetch, false, std::move(batch)};
}

void forget(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  kept().erase(c);
}

}  // namespace ahead
}  // namespace dbms::pq
