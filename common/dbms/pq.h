// libpq behind owners and one narrow set of calls. libpq-fe.h stays in the
// .cc files; the handles cross this header only as the opaque pg_conn and
// pg_result that the control block also holds.
//
// Every call that can fail goes through here, so that tests can make the
// Nth such call fail (a lost connection, a result that never comes) where
// the server cannot be made to fail that way.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "shared/dbms_block.h"

namespace dbms::pq {

// Owns one result; clears it on destruction unless released.
class Result {
 public:
  Result() = default;
  explicit Result(pg_result* r) : m_result(r) {}
  ~Result() { reset(); }
  Result(Result&& o) noexcept : m_result(std::exchange(o.m_result, nullptr)) {}
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      reset();
      m_result = std::exchange(o.m_result, nullptr);
    }
    return *this;
  }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  pg_result* get() const { return m_result; }
  pg_result* release() { return std::exchange(m_result, nullptr); }
  void reset();

 private:
  pg_result* m_result = nullptr;
};

// Owns one connection; finishes it on destruction unless released.
class Connection {
 public:
  explicit Connection(pg_conn* c) : m_conn(c) {}
  ~Connection() { reset(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  pg_conn* get() const { return m_conn; }
  pg_conn* release() { return std::exchange(m_conn, nullptr); }
  void reset();

 private:
  pg_conn* m_conn = nullptr;
};

// Result states the layer judges by (libpq's numbering).
enum class State { Empty = 0, CommandOk = 1, TuplesOk = 2, CopyOut = 3, CopyIn = 4, Failed = 7, Missing = -1 };

// --- connections
// Connects from a keyword string, or from keyword/value pairs taken as
// they stand (no value is parsed as a connection string).
pg_conn* connect_string(const std::string& conninfo);
pg_conn* connect_params(const char* const* keywords, const char* const* values);
bool connected(const pg_conn* c);          // CONNECTION_OK
bool in_transaction(const pg_conn* c);     // idle inside a transaction block
std::string error_text(const pg_conn* c);  // libpq's last message of the connection
void finish(pg_conn* c);
bool reset(pg_conn* c);                    // reconnects with the same parameters
std::string quote_literal(pg_conn* c, std::string_view text);
int backend_pid(const pg_conn* c);

// --- statements
Result exec(pg_conn* c, const char* sql);
State state(const pg_result* r);           // Missing for a null result
int rows(const pg_result* r);
int columns(const pg_result* r);
const char* column_name(const pg_result* r, int column);
const char* value(const pg_result* r, int row, int column);  // "" for null
std::size_t value_length(const pg_result* r, int row, int column);
const char* command_tuples(pg_result* r);
const char* command_status(pg_result* r);
std::string result_error(const pg_result* r);
std::string sqlstate(const pg_result* r);  // "" when none
void clear(pg_result* r);

// exec, except that a statement sent behind unawaited ones that failed is
// not run again on its own (its result is then the aborted one, state
// Failed, or null), and that the answer of the same text sent ahead is
// taken instead of running it again.
Result exec_behind(pg_conn* c, const char* sql);

// --- a walk's next FETCH asked for ahead
// Sends `sql` and returns at once: its answer is read by exec_behind with
// the same text, or read and dropped before any other statement goes on
// the connection. False when nothing was sent.
bool send_ahead(pg_conn* c, const char* sql);
// Reads and drops the answer of a statement sent ahead, if any.
void drop_ahead(pg_conn* c);

// --- statements whose answer need not be awaited
// Sends `sql` and returns at once: the connection goes into pipeline mode
// and the statement's answer is read together with the next statement's
// (exec sends that one behind it, so both cost one round trip). Any other
// call on the connection collects the answers first. False when nothing
// could be sent (run it with exec then).
bool send_unawaited(pg_conn* c, const char* sql);
// As send_unawaited, with sync points marked before and behind `sql`: a
// failure of the statements before it aborts it no more than a failure of
// its own aborts those sent after it.
bool send_unawaited_alone(pg_conn* c, const char* sql);
// As send_unawaited, for `sql` with $1.. parameters given as texts: the
// statement is prepared (unnamed) once per pipeline and run with `values`;
// its answer carries `report_text`. False when nothing could be sent.
bool send_unawaited_prepared(pg_conn* c, const std::string& sql, const std::vector<const char*>& values,
                             const char* report_text);
// The answers of the statements sent unawaited that have arrived since
// the last call, in the order sent, with their text.
struct Answer {
  std::string sql;
  Result result;
};
std::vector<Answer> take_answers(pg_conn* c);
// Collects every answer still outstanding and leaves pipeline mode.
void settle(pg_conn* c);
// Sends what the statements sent unawaited left in libpq's buffer.
void flush(pg_conn* c);
// How many statements sent unawaited still wait for their answers.
std::size_t unawaited_count(const pg_conn* c);

// Waits a short while for the answer to what was sent by polling, before
// the caller's read goes to sleep for it (see pq_wait.cc).
void await_answer(pg_conn* c);

// --- COPY ... FROM STDIN
bool put_copy_data(pg_conn* c, const char* data, std::size_t length);
bool put_copy_end(pg_conn* c);
Result get_result(pg_conn* c);

// --- fault injection (tests)
enum class Call { Exec, PutCopyData, PutCopyEnd, GetResult, Connect };
// Makes the nth call of that kind from now on fail (exec and get_result
// return no result, the copy calls report failure, connect a dead
// connection); with `sticky` every later call of that kind fails too.
void inject_fault(Call call, int nth, bool sticky = false);
void clear_faults();

}  // namespace dbms::pq
