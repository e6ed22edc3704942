// A cursor's next batch, fetched while the caller works through this one.
#include "common/dbms/pq_ahead.h"

#include <libpq-fe.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dbms::pq {
namespace {

struct Ahead {
  std::string sql;     // the FETCH as sent
  std::string cursor;  // its cursor's name, lower case
  bool on_its_way = false;
  Result batch;
};

struct Kept {
  std::optional<Ahead> ahead;
  std::set<std::string> locking;              // cursors declared FOR UPDATE/SHARE
  std::map<std::string, std::string> walked;  // cursor -> its last forward FETCH
};

std::mutex g_mutex;
std::map<const pg_conn*, Kept>& kept() {
  static std::map<const pg_conn*, Kept> k;
  return k;
}

bool word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// The words of a statement, lower case; anything else separates them.
std::vector<std::string> words_of(const char* sql) {
  std::vector<std::string> out;
  for (const char* p = sql; *p;) {
    if (!word_char(*p)) {
      ++p;
      continue;
    }
    std::string w;
    for (; word_char(*p); ++p) w += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    out.push_back(std::move(w));
  }
  return out;
}

bool is_name(const std::string& w) {
  return !w.empty() && !std::isdigit(static_cast<unsigned char>(w[0]));
}

// "FETCH [FORWARD] n IN|FROM name [;]" with nothing else: its cursor.
std::optional<std::string> forward_fetch(const char* sql) {
  std::vector<std::string> tokens;
  for (const char* p = sql; *p;) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p > start) tokens.emplace_back(start, p);
  }
  if (!tokens.empty() && tokens.back() == ";") tokens.pop_back();
  if (!tokens.empty() && tokens.back().size() > 1 && tokens.back().back() == ';') tokens.back().pop_back();
  for (std::string& t : tokens)
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  size_t i = 0;
  if (tokens.size() < 4 || tokens[i++] != "fetch") return std::nullopt;
  if (tokens[i] == "forward") ++i;
  if (tokens.size() != i + 3) return std::nullopt;
  const std::string& count = tokens[i];
  if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos ||
      count == std::string(count.size(), '0'))
    return std::nullopt;
  if (tokens[i + 1] != "in" && tokens[i + 1] != "from") return std::nullopt;
  const std::string& name = tokens[i + 2];
  if (!is_name(name) || !std::all_of(name.begin(), name.end(), word_char)) return std::nullopt;
  return name;
}

// FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY SHARE.
bool locks_rows(const std::vector<std::string>& w) {
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] != "for") continue;
    size_t j = i + 1;
    if (w[j] == "no" && j + 1 < w.size() && w[j + 1] == "key") j += 2;
    else if (w[j] == "key") ++j;
    if (j < w.size() && (w[j] == "update" || w[j] == "share")) return true;
  }
  return false;
}

// Reads the batch on its way, if any. Not under the lock: the wait is for
// this connection only.
bool on_its_way(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  return it != kept().end() && it->second.ahead && it->second.ahead->on_its_way;
}

void arrive(pg_conn* c) {
  if (!on_its_way(c)) return;
  await_answer(c);
  PGresult* first = PQgetResult(c);
  while (PGresult* more = PQgetResult(c)) PQclear(more);
  std::lock_guard lock(g_mutex);
  Ahead& a = *kept()[c].ahead;
  a.batch = Result(first);
  a.on_its_way = false;
}

}  // namespace

bool send_ahead(pg_conn* c, const char* sql) {
  std::optional<std::string> cursor = forward_fetch(sql);
  if (!c || !cursor || PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF ||
      PQtransactionStatus(c) != PQTRANS_INTRANS)
    return false;
  std::lock_guard lock(g_mutex);
  Kept& k = kept()[c];
  if (k.ahead || k.locking.count(*cursor)) return false;
  if (PQsendQuery(c, sql) != 1) return false;
  k.walked[*cursor] = sql;
  k.ahead = Ahead{sql, *cursor, true, Result()};
  return true;
}

void receive_ahead(pg_conn* c) {
  if (on_its_way(c)) PQconsumeInput(c);
}

bool has_ahead(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  return it != kept().end() && it->second.ahead;
}

namespace ahead {

bool answers(const pg_conn* c, const char* sql) {
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  return it != kept().end() && it->second.ahead && it->second.ahead->sql == sql;
}

Result take(pg_conn* c) {
  arrive(c);
  std::lock_guard lock(g_mutex);
  std::optional<Ahead>& a = kept()[c].ahead;
  Result batch = std::move(a->batch);
  a.reset();
  return batch;
}

void before(pg_conn* c, const char* sql) {
  if (!c) return;
  arrive(c);
  if (!sql) return;
  // Most statements are none of these: they pass untouched.
  const char* p = sql;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool declare = strncasecmp(p, "DECLARE", 7) == 0, close = strncasecmp(p, "CLOSE", 5) == 0;
  const bool fetch = strncasecmp(p, "FETCH", 5) == 0, moves = fetch || strncasecmp(p, "MOVE", 4) == 0;
  if (!declare && !close && !moves) return;
  std::optional<std::string> walked = fetch ? forward_fetch(p) : std::nullopt;
  std::vector<std::string> w;
  std::string cursor;
  int rows = 0;
  {
    std::lock_guard lock(g_mutex);
    if (walked) kept()[c].walked[*walked] = sql;
    auto it = kept().find(c);
    if (!declare && (it == kept().end() || !it->second.ahead)) return;
    w = words_of(p);
    Kept& k = kept()[c];
    if (declare && w.size() > 1) {
      if (locks_rows(w)) k.locking.insert(w[1]);
      else k.locking.erase(w[1]);
    }
    if (!k.ahead || w.size() < 2) return;
    cursor = k.ahead->cursor;
    if (declare || close) {
      if (w[1] != cursor && !(close && w[1] == "all")) return;
    } else if (w.back() != cursor) {
      return;
    }
    if (moves && state(k.ahead->batch.get()) == State::TuplesOk) rows = PQntuples(k.ahead->batch.get());
    k.ahead.reset();
  }
  // Another FETCH or MOVE of the cursor starts where the caller stands,
  // before the batch read ahead. Should the cursor not go backwards, this
  // fails and so does the statement after it, in the aborted transaction.
  if (rows > 0) {
    settle(c);
    std::string back = "MOVE BACKWARD " + std::to_string(rows) + " IN " + cursor;
    PQclear(PQexec(c, back.c_str()));
  }
}

std::string behind_declare(const pg_conn* c, const char* sql) {
  const char* p = sql;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (strncasecmp(p, "DECLARE", 7) != 0) return "";
  std::lock_guard lock(g_mutex);
  auto it = kept().find(c);
  if (it == kept().end() || it->second.ahead || it->second.walked.empty()) return "";
  std::vector<std::string> w = words_of(p);
  if (w.size() < 2 || locks_rows(w)) return "";
  auto walked = it->second.walked.find(w[1]);
  return walked == it->second.walked.end() ? "" : walked->second;
}

void keep(pg_conn* c, const std::string& fetch, Result batch) {
  std::optional<std::string> cursor = forward_fetch(fetch.c_str());
  std::lock_guard lock(g_mutex);
  kept()[c].ahead = Ahead{fetch, cursor.value_or(""), false, std::move(batch)};
}

void forget(const pg_conn* c) {
  std::lock_guard lock(g_mutex);
  kept().erase(c);
}

}  // namespace ahead
}  // namespace dbms::pq
