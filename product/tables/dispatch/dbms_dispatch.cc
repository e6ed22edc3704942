// The operations of the database road, one case per base operation.
#include "product/tables/dispatch/dbms_dispatch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/dbms/dbms_exports.h"
#include "common/dbms/walk_fetch.h"
#include "common/util/message_box.h"
#include "product/setup/access_log.h"
#include "product/tables/dispatch/cursor_walk.h"
#include "product/tables/dispatch/record_locks.h"
#include "product/tables/dispatch/request.h"
#include "product/tables/dispatch/travelling_end.h"
#include "product/tables/key_clauses.h"
#include "product/tables/keyed_statements.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/sql_buffer.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"

namespace dispatch {
namespace {

// The per-file arrays of cursors hold these files themselves; any other
// file works in slot 0.
constexpr unsigned kLastCursorFile = 11;

// The format must take exactly one int. dbms() has no branch for the time after this call, so it
// relies on the message box ending the program.
[[noreturn]] void fatal(PCC* pcc, HWND owner, const char* format, int value) {
  std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, format, value);
  AbnormalEndMessageBox(owner, pcc->MsgCaption, pcc->MsgBuf);
}

// The last return needs no test of its own, because dbms() lets a request through only when
// connection_of has matched its block to one of the three.
HostPortRecord* host_port_of(PCC* pcc, const DbmsBlock* block) {
  if (block == &pcc->Dbms1) return &pcc->HostPort1;
  if (block == &pcc->Dbms2) return &pcc->HostPort2;
  return &pcc->HostPort3;
}

// Writes `text` as the statement; a text too long for the buffer is refused.
bool write_sql(const Request& r, const std::string& text) { return tables::sql_assign(r.block(), text); }

// When the text does not fit, the layer is not called; the error goes into the block's status as
// well as to the caller.
int16_t run_text(const Request& r, const std::string& text, LayerCall call) {
  if (!write_sql(r, text)) return set_status(r, rec::B_DATA_BUFFER_ERROR);
  return run_layer(r, call);
}

// keyed_statement completes the head for the file and key number. If it fails, its code becomes
// the status and nothing is run, so a bare head such as "DELETE FROM f030" does not reach the
// server.
int16_t run_keyed(const Request& r, const std::string& head, LayerCall call) {
  int16_t built = tables::keyed_statement(r.connection, head, r.file, r.key_no);
  if (built != rec::B_NO_ERROR) return set_status(r, built);
  return run_layer(r, call);
}

void log_event(const Request& r, const char* event) { setup::access_log(*r.pcc, r.owner, event); }

int16_t open_connection(const Request& r) {
  int32_t status = DBMS_OPEN(r.owner, host_port_of(r.pcc, &r.block()), r.caption(), r.message(), &r.block(),
                             r.function_no, static_cast<int16_t>(r.file), static_cast<int8_t>(r.key_no));
  // Only a connection that was made is logged; the log uses a connection
  // of its own and leaves this block alone.
  if (set_status(r, status) == rec::B_NO_ERROR) log_event(r, "connect");
  return r.block().Status;
}

// The "bye" row is written before the layer call, while the connection still counts as open.
int16_t close_connection(const Request& r, LayerCall call) {
  if (r.block().ConnStatus == 0) log_event(r, "bye");
  return run_layer(r, call);
}

// The record is filled before the locks are applied, and the lock step's status is the answer. A
// caller can therefore get an error although the record area already holds the row.
int16_t keyed_read(const Request& r) {
  int16_t status = run_keyed(r, "SELECT * FROM " + r.table_name(), DBMS_GET_EQUAL);
  if (status != rec::B_NO_ERROR) return status;
  tables::row_to_record(r.connection, r.file);
  return apply_read_locks(r);
}

// The mode picks the form in which the record is written, a statement for INSERT or a data line
// for COPY, and must match the layer call given with it.
int16_t render_and_run(const Request& r, int mode, LayerCall call) {
  if (!tables::render_record(r.connection, r.function_no, r.file, mode)) return set_status(r, rec::B_DATA_BUFFER_ERROR);
  return run_layer(r, call);
}

// The SELECT is already in the buffer; this step adds the order of key_no to it. The key comes
// from r.file, while `file` is the number handed to the layer.
int16_t sorted_query(const Request& r, LayerCall call, unsigned file) {
  if (!tables::order_by_key(r.block(), r.file, r.key_no, r.extra)) return set_status(r, rec::B_DATA_BUFFER_ERROR);
  return run_layer(r, call, file);
}

int16_t query_select_get(const Request& r) {
  int16_t status =
      set_status(r, DBMS_QUERY_SELECT_GET(r.owner, r.caption(), r.message(), &r.block(), r.function_no,
                                          static_cast<int16_t>(r.file), static_cast<int8_t>(r.key_no), r.extra));
  // On any other status the record area keeps what it held before.
  if (status == rec::B_NO_ERROR) tables::row_to_record(r.connection, r.file);
  return status;
}

int16_t query_fetch(const Request& r) {
  // The slot picks only the cursor and its row count: file 7 uses slot 7 and file 20 uses slot 0.
  // The conversion to a record below still goes by r.file, which names the table's layout.
  unsigned slot = r.file > kLastCursorFile ? 0 : r.file;
  WalkRows rows = WalkRows::AsAsked;
  const bool walk = walking(&r.block(), &rows);
  // Without a walk the ordinary fetch runs. With one, only WalkRows::Every allows fetching ahead,
  // since a walk that takes rows as asked may stop before it needs the next batch.
  auto fetch = !walk ? DBMS_QUERY_FETCH : rows == WalkRows::Every ? DBMS_WALK_FETCH_AHEAD : DBMS_WALK_FETCH;
  int16_t status = set_status(
      r, fetch(r.owner, r.caption(), r.message(), &r.block(), r.function_no, static_cast<int16_t>(slot),
               static_cast<int8_t>(r.key_no), static_cast<uint32_t>(r.extra)));
  // A fetch can succeed and bring no row. The good status is then returned with the record
  // untouched, so callers must look at RowCount to see the end.
  if (status != rec::B_NO_ERROR || r.block().RowCount[slot] == 0) return status;
  if (!walk) {
    tables::row_to_record(r.connection, r.file);
    return status;
  }
  // A walk's row is read from the fetched result itself.
  int32_t row = 0;
  if (const pg_result* result = DBMS_WALK_ROW(&r.block(), static_cast<int16_t>(slot), &row))
    tables::row_to_record(r.connection, r.file, result, row);
  return status;
}

// Tables 5 and 7 have a sequence on f05000 and f07000. Their lists leave that column out so that
// the server numbers the rows; without a list COPY expects a value for every column. The data
// lines must give their values in the order of these names.
std::string copy_statement(const Request& r) {
  const char* columns = nullptr;
  if (r.file == 5)
    columns =
        "f05001,f05002,a05002,f05003,a05003,f05004,f05005,f05006,a05006,f05007,f05008,f05009,a05009,f05010,"
        "a05010,f05011,a05011,f05012,a05012,f05013,a05013,f05014,tempry,exflag";
  if (r.file == 7)
    columns =
        "f07001,f07002,f07003,f07004,a07004,f07005,a07005,f07006,a07006,f07007,a07007,f07008,a07008,f07009,"
        "a07009,f07010,a07010,f07011,a07011,f07012,a07012,f07013,a07013,tempry,exflag";
  // Rows copied into a table made in the same transaction go in frozen:
  // the VACUUM after a whole-table load then has no page of them to visit.
  const char* frozen = r.extra == kCopyIntoNewTable ? " WITH (FREEZE)" : "";
  if (columns) return "COPY " + r.table_name() + "(" + columns + ") FROM STDIN" + frozen;
  return "COPY " + r.table_name() + " FROM STDIN" + frozen;
}

// The buffer is emptied whatever the status, so no COPY data is left for a later operation that
// writes no statement of its own, such as DB_RUN_UPDATE.
int16_t run_and_empty(const Request& r, LayerCall call) {
  int16_t status = run_layer(r, call);
  r.block().SqlBuffer[0] = '\0';
  return status;
}

// Some cases build their statement here from the table name, key or record; others hand the
// request straight to the layer, and for those such as DB_RUN_UPDATE the caller must have put the
// statement into SqlBuffer beforehand. The base has already passed base_served.
int16_t run_base(const Request& r) {
  DbmsBlock& block = r.block();
  const std::string name = r.table_name();
  switch (r.base) {
    case rec::B_OPEN:
      return open_connection(r);
    case rec::B_CLOSE:
      return close_connection(r, DBMS_CLOSE);
    case rec::B_INSERT:
      return render_and_run(r, tables::kRenderInsert, DBMS_INSERT);
    case rec::B_UPDATE:
      return guarded_update(r);
    case rec::B_DELETE:
      return run_keyed(r, "DELETE FROM " + name, DBMS_DELETE);
    case rec::B_GET_EQUAL:
      return keyed_read(r);
    case rec::B_GET_NEXT:
      return run_layer(r, DBMS_GET_NEXT);
    case rec::B_GET_PREVIOUS:
      return run_layer(r, DBMS_GET_PREVIOUS);
    case rec::B_GET_GREATER:
      return run_layer(r, DBMS_GET_GREATER);
    case rec::B_GET_GREATER_OR_EQUAL:
      return run_layer(r, DBMS_GET_GREATER_OR_EQUAL);
    case rec::B_GET_LESS_THAN:
      return run_layer(r, DBMS_GET_LESS_THAN);
    case rec::B_GET_LESS_THAN_OR_EQUAL:
      return run_layer(r, DBMS_GET_LESS_THAN_OR_EQUAL);
    case rec::B_GET_FIRST:
      return run_layer(r, DBMS_GET_FIRST);
    case rec::B_GET_LAST:
      return run_layer(r, DBMS_GET_LAST);
    case rec::B_CREATE:
      return run_layer(r, tables::TableCreate);
    case rec::B_STAT:
      // Must come before the layer call, as it writes the statement that DBMS_STAT runs.
      tables::row_estimate_statement(block, r.file);
      return run_layer(r, DBMS_STAT);
    case rec::B_BEGIN_TRANSACTION:
      return run_layer(r, DBMS_BEGIN_TRANSACTION);
    case rec::B_END_TRANSACTION:
      return run_layer(r, end_travels(&block) ? DBMS_WALK_END : DBMS_END_TRANSACTION);
    case rec::B_GET_POSITION:
      return run_layer(r, DBMS_GET_POSITION);
    case rec::DB_ROWS_AS_TEXT:
      return run_layer(r, DBMS_ANY_QUERY_TUPLES);
    case rec::DB_RUN_COMMAND:
      return run_layer(r, DBMS_ANY_QUERY_COMMAND);
    case rec::B_STOP:
      return run_layer(r, DBMS_STOP);
    case rec::DB_RESET_CONNECTION:
      return run_layer(r, DBMS_RESET);
    case rec::DB_UNLOCK_RECORD:
      return run_keyed(r, "UPDATE " + name + " SET exflag = '0'", DBMS_UPDATE);
    case rec::DB_UNLOCK_OWN_RECORDS:
      // Frees just the rows this work area holds: for file 3 and SessionId 4711 it is UPDATE f030
      // SET exflag = '0' WHERE exflag = '4711'. draw_session_id never gives 0 or 1, so a drawn id
      // matches neither free rows nor rows held for exclusive use.
      return run_text(r,
                      "UPDATE " + name + " SET exflag = '0' WHERE exflag = '" + std::to_string(block.SessionId) + "';",
                      DBMS_UPDATE);
    case rec::DB_RUN_UPDATE:
      return run_layer(r, DBMS_UPDATE);
    case rec::DB_KEEP_SELECT:
      return sorted_query(r, DBMS_QUERY_SELECT, r.file);
    case rec::DB_KEPT_ROW:
      return query_select_get(r);
    case rec::DB_RELEASE_RESULT:
      return run_layer(r, DBMS_QUERY_CLEAR, r.file > kLastCursorFile ? 0 : r.file);
    case rec::DB_DECLARE_CURSOR: {
      // A walk's DECLARE goes with its first FETCH.
      LayerCall declare = walking(&block) ? DBMS_WALK_DECLARE : DBMS_QUERY_DECLARE_SELECT;
      // Files above 11 run the caller's SELECT as it stands, with no order added, and share slot
      // 0, so only one of their cursors can be in use on a block at a time.
      if (r.file > kLastCursorFile) return run_layer(r, declare, 0);
      return sorted_query(r, declare, r.file);
    }
    case rec::DB_FETCH_CURSOR:
      return query_fetch(r);
    case rec::DB_VACUUM_ANALYZE:
      // File 0 means the whole database. PostgreSQL refuses VACUUM inside a transaction block, so
      // none may be open on this connection.
      return run_text(r, r.file == 0 ? std::string("VACUUM ANALYZE;") : "VACUUM ANALYZE " + name + ";",
                      DBMS_QUERY_VACUUM_ANALYZE);
    case rec::DB_DROP_TABLE:
      return run_text(r, "DROP TABLE " + name + ";", DBMS_DROP_TABLE);
    case rec::DB_LOCK_TABLE:
      // PostgreSQL holds this lock until the transaction ends, so B_BEGIN_TRANSACTION has to come
      // first. The mode shuts out plain reads too.
      return run_text(r, "LOCK TABLE " + name + " IN ACCESS EXCLUSIVE MODE;", DBMS_QUERY_LOCK_TABLE);
    case rec::DB_CLOSE_CURSOR:
      return run_layer(r, DBMS_CLOSE_CURSOR);
    case rec::DB_CALL_FUNCTION:
      return run_layer(r, DBMS_FUNCTION);
    case rec::A_INITIATE:
      // Sets up the table names and makes no layer call; the status is a fixed 1.
      tables::table_name_set(block);
      return set_status(r, 1);
    case rec::A_TERMINATE:
      if (block.ConnStatus != 0) {
        // A connection the server lost is still finished (no "bye" row);
        // the caller keeps the status it had.
        const int16_t kept = block.Status;
        // A block without a PgConn has nothing to finish. The close sets a status of its own,
        // which is why the earlier one is put back afterwards.
        if (block.PgConn) run_layer(r, DBMS_CLOSE);
        return set_status(r, kept);
      }
      return close_connection(r, DBMS_TERMINATE);
    case rec::DB_RUN_DELETE:
      return run_layer(r, DBMS_DELETE);
    // A load runs in a fixed order: DB_COPY_IN, one DB_COPY_LINE for each record,
    // DB_COPY_DATA_END, then DB_COPY_FINISH. The statement is cleared because the lines that
    // follow are rendered into the same block.
    case rec::DB_COPY_IN: {
      int16_t status = run_text(r, copy_statement(r), DBMS_COPY_IN);
      block.SqlBuffer[0] = '\0';
      return status;
    }
    case rec::DB_COPY_LINE:
      return render_and_run(r, tables::kRenderCopy, DBMS_PUTLINE);
    case rec::DB_COPY_DATA_END:
      return run_and_empty(r, DBMS_PUTLINE_ENDING);
    case rec::DB_COPY_FINISH:
      return run_layer(r, DBMS_ENDCOPY);
    default:
      return block.Status;  // not reached: refused before
  }
}

}  // namespace

// File numbers 0, 50 and those above 99 pass only for the operations listed, which can do without
// a table, and for function numbers of zero or below. The test uses the function number as given,
// not its base, so a variant of a listed operation still needs a proper file.
bool file_number_allowed(int32_t function_no, unsigned file) {
  if ((file >= 1 && file <= 49) || (file >= 51 && file <= 99)) return true;
  if (function_no <= 0) return true;
  switch (function_no) {
    case rec::B_CLOSE:
    case rec::B_BEGIN_TRANSACTION:
    case rec::B_END_TRANSACTION:
    case rec::DB_ROWS_AS_TEXT:
    case rec::DB_RUN_COMMAND:
    case rec::B_STOP:
    case rec::DB_RESET_CONNECTION:
    case rec::DB_VACUUM_ANALYZE:
    case rec::DB_CLOSE_CURSOR:
    case rec::DB_CALL_FUNCTION:
    case rec::A_INITIATE:
    case rec::A_TERMINATE:
    case rec::DB_COPY_DATA_END:
    case rec::DB_COPY_FINISH:
      return true;
    default:
      return false;
  }
}

// Refuses the named operations and whatever lies outside the table of bases. A base added to that
// table passes by default, so it needs a case in run_base or an entry here; otherwise run_base
// just returns the old status.
bool base_served(int32_t base) {
  switch (base) {
    case rec::B_EXTEND:
    case rec::B_SET_DIRECTORY:
    case rec::B_GET_DIRECTORY:
    case rec::B_ABORT_TRANSACTION:
    case rec::B_UNLOCK:
    case rec::A_WBTRVSTOP:
    case rec::A_ERROR:
      return false;
    default:
      return base >= 0 && base < rec::kBaseOperationCount;
  }
}

// Checks run from the file number to the function number to the block, and only then is a Request
// made. A bad file or function number ends the program, while a block that is not one of the work
// area's three is answered with B_INVALID_OPERATION.
int32_t dbms(PCC* pcc, HWND owner, DbmsBlock* block, int32_t function_no, int32_t file_no, int32_t key_no,
             int32_t extra) {
  // Only the low byte counts: 259 becomes file 3, and -1 becomes 255, which is refused wherever a
  // table is needed.
  unsigned file = static_cast<unsigned>(file_no) & 0xFF;
  if (!file_number_allowed(function_no, file)) fatal(pcc, owner, "FileNo 異常[%d] in DBMS()", static_cast<int>(file));
  // A negative number asks for the error report of the operation with that number. It is handled
  // before connection_of, so the block need not belong to the work area, and the return value of 0
  // says nothing about the block's status.
  if (function_no < 0) {
    DBMS_ERROR(owner, pcc->MsgCaption, pcc->MsgBuf, block, -function_no, static_cast<int16_t>(file),
               static_cast<int8_t>(key_no));
    return 0;
  }
  int32_t base = rec::base_operation(function_no);
  if (!base_served(base)) fatal(pcc, owner, "DBMS FunctionNo Error[%03d]", function_no);

  std::optional<tables::Connection> connection = tables::connection_of(pcc, block);
  if (!connection) {
    // A null block has nowhere to keep the status, so then the return value alone carries it.
    if (block) block->Status = rec::B_INVALID_OPERATION;
    return rec::B_INVALID_OPERATION;
  }
  Request r{pcc, owner, function_no, base, file, key_no, extra, *connection};
  return run_base(r);
}

}  // namespace dispatch
