// The record layer's operations behind the DBMS_ exports, one per export
// (or per shared body). Each takes the seven words as a Call, leaves its
// status in the block's Status and returns what the export returns.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/dbms/call.h"
#include "shared/host_port_record.h"

namespace dbms {

// --- connections (connection.cc)
void check_host(const Call& c);  // DbmsCheckHost: Status 0, periodic host look-up
int32_t initiate(const Call& c);
int32_t open(const Call& c, HostPortRecord* host_port);
int32_t close(const Call& c);
int32_t terminate(const Call& c);
int32_t reset(const Call& c);
int32_t status_only(const Call& c);
int32_t wbtrv_stop(const Call& c);
// The connect road of a host: the keyword string with keep-alive for the
// service's hosts and "localhost", the login parameters for the rest.
bool uses_keepalive_road(std::string_view host);
// libpq's quoted form of a connection value.
std::string quote_conn_value(std::string_view value);

// --- statements (statements.cc)
int32_t get_equal(const Call& c);
int32_t insert(const Call& c);  // also LOCK TABLE
int32_t insert_dup_ignore(const Call& c);
int32_t update(const Call& c);
int32_t remove(const Call& c);  // DBMS_DELETE
int32_t create(const Call& c);
int32_t schema_change(const Call& c);  // CREATE/DROP INDEX, DROP TABLE
int32_t vacuum_analyze(const Call& c);
int32_t close_cursor(const Call& c);
int32_t stat(const Call& c);
int32_t current_date(const Call& c);
int32_t function(const Call& c);
int32_t any_query_command(const Call& c);


// --- kept results and cursors (cursors.cc)
// A fetch the ordinary way (its row as RowText), or of a walk of the
// suite's own code: its failure answered by the caller, its row read from
// the result (walk_row) rather than as RowText.
// A walk that uses every row (Ahead) asks for its next batch as soon as a
// full one arrives, so the server computes it while the walk works.
enum class Walk { None, Yes, Ahead };

// --- transactions (transactions.cc)
int32_t begin_transaction(const Call& c);
// A walk's END (DBMS_WALK_END) is sent without waiting.
int32_t end_transaction(const Call& c, Walk walk = Walk::None);

int32_t any_query_tuples(const Call& c);
int32_t query_select(const Call& c);
int32_t query_select_get(const Call& c, int32_t row);
int32_t query_clear(const Call& c);
// A walk's DECLARE is sent without waiting (DBMS_WALK_DECLARE).
int32_t declare_select(const Call& c, Walk walk = Walk::None);
int32_t fetch(const Call& c, uint32_t batch_size, Walk walk = Walk::None);
// The result and row index a walk's last fetch handed out on slot `f`, or
// null when it handed out none.
const pg_result* walk_row(const DbmsBlock* b, int f, int* row);
// The last batch of a walk's cursor on slot `f`, handed over whole with
// the index of the first row not yet handed out; the slot keeps none.
// Null unless the slot holds the cursor's last (short) batch.
pg_result* take_last_batch(DbmsBlock* b, int f, int* next_row);

// --- COPY ... FROM STDIN (copy.cc)
int32_t copy_in(const Call& c);
int32_t put_line(const Call& c);
int32_t put_line_ending(const Call& c);
int32_t end_copy(const Call& c);

// --- status rules and reports (unlock.cc, error_report.cc)
int32_t owner_report(const Call& c);  // DBMS_SET_OWNER, DBMS_CLEAR_OWNER
int32_t unlock(const Call& c);
void error_report(const Call& c);     // DBMS_ERROR

// Passes of DBMS_UNLOCK's busy wait before it gives the busy status back.
inline constexpr int kUnlockPasses = 5;

}  // namespace dbms
