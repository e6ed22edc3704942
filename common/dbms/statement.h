// Running one statement on a block's connection and judging its result,
// and the message forms the statement functions report failures in.
#pragma once
#include <initializer_list>
#include <string>

#include "common/dbms/call.h"
#include "common/dbms/pq.h"

namespace dbms {

inline constexpr const char* kBeginText = "BEGIN";

struct Outcome {
  pq::Result result;
  bool ok = false;
  int16_t status = 0;     // the failure's status; 0 when ok
  std::string error;      // the result's error text, else the connection's
  int state_number = 0;   // the result state as libpq numbers it (7 for no result)
};

// Runs `sql`; ok when the result state is one of `accept`.
Outcome run_sql(DbmsBlock* b, const char* sql, std::initializer_list<pq::State> accept);

// A walk's DECLARE sent without waiting (see DBMS_WALK_DECLARE): its text
// and FunctionNo are kept for the block until its answer arrives. A failed
// answer is reported as an awaited DECLARE's failure would have been
// (declare_failure), with the call whose statement it arrived with.
void expect_declare(DbmsBlock* b, const char* sql, int32_t function_no);
// The failure of an awaited cursor declaration: form F and status 1 with
// FunctionNo 0, else the fatal form B. Returns the status.
int16_t declare_failure(const Call& c, Outcome& o, const char* sql);
// run_sql for a statement that may travel behind a walk's DECLARE: not run
// again when the DECLARE failed; that failure is reported and its status
// comes back in `declare_status` (0 when none).
Outcome run_sql_behind(DbmsBlock* b, const char* sql, std::initializer_list<pq::State> accept,
                       int16_t* declare_status);

// A walk's END sent without waiting (DBMS_WALK_END), a sync point behind
// it: kept for the block until its answer arrives, then judged as an
// awaited END is (end_answer), its box shown with the call it arrived
// with. When it lost the server, the statements sent behind it never ran:
// they report nothing and answer with its status.
void expect_end(DbmsBlock* b, const char* sql);
// Whether a walk's END sent on the block still awaits its answer.
bool walk_end_travelling(const DbmsBlock* b);
// Reads the answer of a walk's END still awaited on the block, if any;
// its status when it lost the server (nothing behind it ran), else 0.
int16_t answer_walk_end(DbmsBlock* b);
// The status the answer of the block's last walk END gave (0 when it
// succeeded, or none was sent), its answer read first if still awaited;
// read once.
int16_t walk_end_status(DbmsBlock* b);
// The judgement of END's or ABORT's answer (transactions.cc): form C and
// its status on a failure, on an END answered ROLLBACK too. Returns the
// status.
int16_t end_answer(const Call& c, const char* sql, Outcome& o);

// Sends `sql` without waiting for its answer (it is read with the next
// statement's, see pq::send_unawaited) and gives 0; runs it at once when it
// cannot be sent so (no connection, a text pipeline mode does not take)
// and gives its failure's status. A failing BEGIN is reported in form C
// when its answer arrives.
int16_t run_sql_unawaited(DbmsBlock* b, const char* sql);

// The caller's statement in SqlBuffer, or null when it has no end inside
// the buffer: then Status 22 (B_DATA_BUFFER_ERROR) and a form A message.
const char* statement_text(const Call& c);

// Status 22 and a message when a RowText did not fit in SqlBuffer.
int16_t row_text_overflow(const Call& c);

// The fatal form B: message, result released, connection finished, and the
// program ended when ShowMessage is 1 and `may_end`. Returns the status.
int16_t fatal_failure(const Call& c, Outcome& o, const char* sql, bool may_end = true);

// Message forms (composed into the buffer; the caller decides on showing).
void form_a(const Call& c, const std::string& error, const char* sql);
void form_c(const Call& c, const char* sql, const std::string& error);
void form_d(const Call& c, const char* sql, const std::string& error);
void form_e(const Call& c, const char* sql, const std::string& error);
void form_f(const Call& c, const std::string& error, int state);

// Sets the block's Status and returns it widened.
inline int32_t finish_with(const Call& c, int16_t status) {
  c.block->Status = status;
  return status;
}

}  // namespace dbms
