// The DBMS_ family: YORB32's record operations on PostgreSQL. The product
// library's dispatcher writes the SQL into the block's SqlBuffer and calls
// the one export for the operation; rows come back in SqlBuffer as RowText.
//
// Calling shape. Every export takes the owner window (may be 0), the
// caption of its message boxes, the caller's message buffer (163,840
// bytes; it holds the last message composed), the block, FunctionNo (with
// its biases, as the caller had it), FileNo (16 bits; indexes the per-file
// arrays, 0-500) and KeyNo (signed 8 bits; report data only). DBMS_OPEN
// takes the connection's HostPortRecord as its second word; DBMS_QUERY_FETCH
// and DBMS_QUERY_SELECT_GET take one word more. The operation is chosen by
// the export called. Each returns its Status (also left in block->Status).
// With ShowMessage 1 failures are shown in OK boxes, fatal ones end the
// program; with ShowMessage 0 nothing is shown and nothing ends it.
//
// RowText (SqlBuffer on the way out): one row is a run of NUL-terminated
// strings, one per column in the result's column order, each "name=value"
// (a null field gives "name="), or the value alone for a column whose name
// contains "convert"; an empty string follows the last column. The rows of
// DBMS_ANY_QUERY_TUPLES stand one after another with one empty string at
// the end. The whole buffer is zero-filled before the first string. Text
// is Shift-JIS (client encoding SJIS). A RowText that does not fit gives
// Status 22 and an empty RowText.
//
// Statuses: 0 success; 4 a keyed read found no row (or its query failed);
// 2 VACUUM failed; 1 a failed open, or a failed cursor declaration called
// with FunctionNo 0. Any other failed statement gives the status of its
// SQLSTATE: 5 unique violation, 74 the transaction was rolled back, 78
// deadlock, 80 serialization conflict, 85 lock not available, 12 no such
// table, 59 table exists, 94 permission, 18 disk full, 95 connection lost,
// 3 no connection, else 2. 22: SqlBuffer overflow; 11: FileNo outside
// 0-500; 8/9: no kept result / row index outside it (DBMS_QUERY_SELECT_GET).
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/dbms_block.h"
#include "shared/export.h"
#include "shared/host_port_record.h"

#define YORB_DBMS_ARGS \
  HWND owner, const char *caption, char *message, DbmsBlock *block, int32_t FunctionNo, int16_t FileNo, int8_t KeyNo

// --- connections
// Runs the network check when due and PathText holds "/T:\\server\...".
YORB_EXPORT int32_t DBMS_INITIATE(YORB_DBMS_ARGS);
// Resolves the host through DomainPortConversion (PgHost, PgPort and the
// record rewritten), connects, sets client encoding SJIS, reads BackendPid
// and OtherSessions, clears RowCount/BatchCount 1-500. 1 on failure.
YORB_EXPORT int32_t DBMS_OPEN(HWND owner, HostPortRecord* host_port, const char* caption, char* message,
                              DbmsBlock* block, int32_t FunctionNo, int16_t FileNo, int8_t KeyNo);
// Finishes the connection: PgConn null, ConnStatus 1, Status 0; returns 0.
YORB_EXPORT int32_t DBMS_CLOSE(YORB_DBMS_ARGS);
// DBMS_CLOSE, returning 1.
YORB_EXPORT int32_t DBMS_TERMINATE(YORB_DBMS_ARGS);
// Reconnects with the same parameters (client encoding and BackendPid set
// again); Status unchanged on success, 95 when it fails, 3 without a
// connection.
YORB_EXPORT int32_t DBMS_RESET(YORB_DBMS_ARGS);
// Stops the Btrieve requester; a status 2 runs the network check (PathText
// beginning with a backslash) and stops once more; a non-zero status gets
// the short error report.
YORB_EXPORT int32_t DBMS_WBTRVSTOP(YORB_DBMS_ARGS);

// Send nothing and return Status unchanged.
YORB_EXPORT int32_t DBMS_STOP(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_DIRECT(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_FIRST(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_GREATER(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_GREATER_OR_EQUAL(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_LAST(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_LESS_THAN(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_LESS_THAN_OR_EQUAL(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_NEXT(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_NEXT_EXTENDED(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_POSITION(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_PREVIOUS(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_GET_PREVIOUS_EXTENDED(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_STEP_FIRST(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_STEP_NEXT(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_STEP_NEXT_EXTENDED(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_STEP_PREVIOUS(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_STEP_PREVIOUS_EXTENDED(YORB_DBMS_ARGS);

// --- statements (the caller's SQL in SqlBuffer)
// Keyed read: RowCount[F] = rows, RowText of row 0; 4 when no row.
YORB_EXPORT int32_t DBMS_GET_EQUAL(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_INSERT(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_QUERY_LOCK_TABLE(YORB_DBMS_ARGS);
// Insert that ignores a unique violation silently (0); inside a
// transaction the duplicate is undone through a savepoint, so the
// transaction goes on.
YORB_EXPORT int32_t DBMS_INSERT_DUP_IGNORE(YORB_DBMS_ARGS);
// Insert whose answer is not waited for: 0 once sent; the answers are read
// every 1,000 such inserts and by DBMS_READ_UNAWAITED, and the first failed
// one is reported (form A, with its statement) and gives its status.
YORB_EXPORT int32_t DBMS_INSERT_UNAWAITED(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_READ_UNAWAITED(YORB_DBMS_ARGS);
// RowCount[F] = affected rows. A failure finishes the connection; with an
// owner window and ShowMessage 1 it ends the program.
YORB_EXPORT int32_t DBMS_UPDATE(YORB_DBMS_ARGS);
// RowCount[F] = affected rows (0 after a failure).
YORB_EXPORT int32_t DBMS_DELETE(YORB_DBMS_ARGS);
// Failure is fatal (connection finished; program ended with ShowMessage 1).
YORB_EXPORT int32_t DBMS_CREATE(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_CREATE_INDEX(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_DROP_INDEX(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_DROP_TABLE(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_QUERY_VACUUM_ANALYZE(YORB_DBMS_ARGS);
// Writes "BEGIN" into SqlBuffer, runs it, clears TranError.
YORB_EXPORT int32_t DBMS_BEGIN_TRANSACTION(YORB_DBMS_ARGS);
// "ABORT;" when TranError is set, else "END;"; an END; that the server
// answers with ROLLBACK gives 74.
YORB_EXPORT int32_t DBMS_END_TRANSACTION(YORB_DBMS_ARGS);
// Runs the caller's CLOSE; failures give their status without a message.
YORB_EXPORT int32_t DBMS_CLOSE_CURSOR(YORB_DBMS_ARGS);
// RowText of row 0; RowCount[F] = its first value (an estimate; negative: 0).
YORB_EXPORT int32_t DBMS_STAT(YORB_DBMS_ARGS);
// RowText of row 0 ("date=yyyy-mm-dd"); message buffer = "yyyymmdd", ServerDate.
YORB_EXPORT int32_t DBMS_CURRENT_DATE(YORB_DBMS_ARGS);
// Stored-function call: RowText of row 0.
YORB_EXPORT int32_t DBMS_FUNCTION(YORB_DBMS_ARGS);
// All rows as RowText; RowCount[F] = rows.
YORB_EXPORT int32_t DBMS_ANY_QUERY_TUPLES(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_ANY_QUERY_COMMAND(YORB_DBMS_ARGS);

// --- kept results and cursors, per FileNo F
// Runs a SELECT and keeps its result in CursorResult[F]; RowCount[F] = rows.
YORB_EXPORT int32_t DBMS_QUERY_SELECT(YORB_DBMS_ARGS);
// RowText of row `RowIndex` (from 0) of the kept result.
YORB_EXPORT int32_t DBMS_QUERY_SELECT_GET(YORB_DBMS_ARGS, int32_t RowIndex);
// Releases CursorResult[F]; RowCount and CursorState stay.
YORB_EXPORT int32_t DBMS_QUERY_CLEAR(YORB_DBMS_ARGS);
// Runs a DECLARE ... CURSOR; RowCount[F] = 0, CursorState[F] = 0.
YORB_EXPORT int32_t DBMS_QUERY_DECLARE_SELECT(YORB_DBMS_ARGS);
// Hands out one row per call; SqlBuffer must hold the FETCH statement,
// which runs when a new batch is needed. RowCount[F] is 0 after the call
// that hands out no row. BatchSize: the rows the FETCH asks for (0: fetch
// until an empty batch).
YORB_EXPORT int32_t DBMS_QUERY_FETCH(YORB_DBMS_ARGS, uint32_t BatchSize);

// --- COPY ... FROM STDIN
YORB_EXPORT int32_t DBMS_COPY_IN(YORB_DBMS_ARGS);             // SqlBuffer: the COPY statement
YORB_EXPORT int32_t DBMS_PUTLINE(YORB_DBMS_ARGS);             // SqlBuffer: one line, ending in "\n"
YORB_EXPORT int32_t DBMS_PUTLINE_ENDING(YORB_DBMS_ARGS);      // the end-of-data line "\\.\n"
YORB_EXPORT int32_t DBMS_ENDCOPY(YORB_DBMS_ARGS);             // ends it; the copy's result decides

// --- status rules and reports
// A non-zero Status gets the error report; returns Status.
YORB_EXPORT int32_t DBMS_SET_OWNER(YORB_DBMS_ARGS);
YORB_EXPORT int32_t DBMS_CLEAR_OWNER(YORB_DBMS_ARGS);
// Busy statuses (46, 84, 85) show the busy message and wait 2 s, at most
// five times, for a message handler to change Status; other statuses get
// the error report once. Returns the status left.
YORB_EXPORT int32_t DBMS_UNLOCK(YORB_DBMS_ARGS);
// The error report of operation FunctionNo (not negated): the short form
// (OK box) for 25 and 43, else the long form (fatal with ShowMessage 1);
// PathText receives the table name. Status is not changed.
YORB_EXPORT void DBMS_ERROR(YORB_DBMS_ARGS);
