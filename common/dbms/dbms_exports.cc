// The DBMS_ exports: the seven words into a Call, every exception caught,
// the internal result returned.
#include "common/dbms/dbms_exports.h"

#include "common/dbms/layer.h"
#include "common/dbms/pq.h"
#include "common/dbms/statement.h"
#include "common/dbms/unawaited_insert.h"
#include "common/dbms/walk_fetch.h"
#include "shared/record_codes.h"

namespace {

// Runs one operation; a missing block is refused and nothing escapes.
template <class Body>
int32_t run(HWND owner, const char* caption, char* message, DbmsBlock* block, int32_t fn, int16_t file, int8_t key,
            Body body) {
  // The block is tested first because the Call, the body and the handler below all rely on it.
  // Without one there is nowhere to leave a Status, so the code goes back only as the return
  // value.
  if (!block) return rec::B_INVALID_OPERATION;
  dbms::Call c{owner, caption, message, block, fn, file, key};
  // Declared outside the try, so the scope is still alive while the handler sets Status, and it
  // ends before c does.
  dbms::CallScope scope(c);
  try {
    // The body's value is passed on unchanged and Status is not written here, so each operation
    // must itself leave in the block what it returns.
    return body(c);
  } catch (...) {
    // Whatever was thrown, block and return value get the same code, so a caller may read either
    // one.
    block->Status = rec::B_IO_ERROR;
    return block->Status;
  }
}

}  // namespace

// Works only inside a function whose parameters bear exactly these names. DBMS_OPEN has its own
// parameter list and keeps the names for that reason. The order is that of run's parameters.
#define YORB_DBMS_PASS owner, caption, message, block, FunctionNo, FileNo, KeyNo
// The operation's bare name is the body, so it must be one function callable with just a Call.
// Operations with further or optional arguments need a lambda instead.
#define YORB_DBMS_EXPORT(name, op) \
  YORB_EXPORT int32_t name(YORB_DBMS_ARGS) { return run(YORB_DBMS_PASS, dbms::op); }

// Several exports may share one operation: DBMS_QUERY_LOCK_TABLE runs insert, and three index and
// table exports run schema_change. A change to such an operation reaches them all, and only the
// caller's FunctionNo tells them apart.
YORB_DBMS_EXPORT(DBMS_INITIATE, initiate)
YORB_DBMS_EXPORT(DBMS_CLOSE, close)
YORB_DBMS_EXPORT(DBMS_TERMINATE, terminate)
YORB_DBMS_EXPORT(DBMS_RESET, reset)
YORB_DBMS_EXPORT(DBMS_WBTRVSTOP, wbtrv_stop)

YORB_DBMS_EXPORT(DBMS_STOP, status_only)
YORB_DBMS_EXPORT(DBMS_GET_DIRECT, status_only)
YORB_DBMS_EXPORT(DBMS_GET_FIRST, status_only)
YORB_DBMS_EXPORT(DBMS_GET_GREATER, status_only)
YORB_DBMS_EXPORT(DBMS_GET_GREATER_OR_EQUAL, status_only)
YORB_DBMS_EXPORT(DBMS_GET_LAST, status_only)
YORB_DBMS_EXPORT(DBMS_GET_LESS_THAN, status_only)
YORB_DBMS_EXPORT(DBMS_GET_LESS_THAN_OR_EQUAL, status_only)
YORB_DBMS_EXPORT(DBMS_GET_NEXT, status_only)
YORB_DBMS_EXPORT(DBMS_GET_NEXT_EXTENDED, status_only)
YORB_DBMS_EXPORT(DBMS_GET_POSITION, status_only)
YORB_DBMS_EXPORT(DBMS_GET_PREVIOUS, status_only)
YORB_DBMS_EXPORT(DBMS_GET_PREVIOUS_EXTENDED, status_only)
YORB_DBMS_EXPORT(DBMS_STEP_FIRST, status_only)
YORB_DBMS_EXPORT(DBMS_STEP_NEXT, status_only)
YORB_DBMS_EXPORT(DBMS_STEP_NEXT_EXTENDED, status_only)
YORB_DBMS_EXPORT(DBMS_STEP_PREVIOUS, status_only)
YORB_DBMS_EXPORT(DBMS_STEP_PREVIOUS_EXTENDED, status_only)

YORB_DBMS_EXPORT(DBMS_GET_EQUAL, get_equal)
YORB_DBMS_EXPORT(DBMS_INSERT, insert)
YORB_DBMS_EXPORT(DBMS_QUERY_LOCK_TABLE, insert)
YORB_DBMS_EXPORT(DBMS_INSERT_DUP_IGNORE, insert_dup_ignore)
YORB_DBMS_EXPORT(DBMS_INSERT_UNAWAITED, insert_unawaited)
YORB_DBMS_EXPORT(DBMS_READ_UNAWAITED, read_unawaited)
YORB_DBMS_EXPORT(DBMS_UPDATE, update)
YORB_DBMS_EXPORT(DBMS_DELETE, remove)
YORB_DBMS_EXPORT(DBMS_CREATE, create)
YORB_DBMS_EXPORT(DBMS_CREATE_INDEX, schema_change)
YORB_DBMS_EXPORT(DBMS_DROP_INDEX, schema_change)
YORB_DBMS_EXPORT(DBMS_DROP_TABLE, schema_change)
YORB_DBMS_EXPORT(DBMS_QUERY_VACUUM_ANALYZE, vacuum_analyze)
YORB_DBMS_EXPORT(DBMS_BEGIN_TRANSACTION, begin_transaction)
YORB_EXPORT int32_t DBMS_END_TRANSACTION(YORB_DBMS_ARGS) {
  // end_transaction is called with one argument here and two in DBMS_WALK_END. Its bare name would
  // not do as the body, since a function pointer carries no default arguments and an overloaded
  // name cannot be deduced.
  return run(YORB_DBMS_PASS, [](const dbms::Call& c) { return dbms::end_transaction(c); });
}
YORB_DBMS_EXPORT(DBMS_CLOSE_CURSOR, close_cursor)
YORB_DBMS_EXPORT(DBMS_STAT, stat)
YORB_DBMS_EXPORT(DBMS_CURRENT_DATE, current_date)
YORB_DBMS_EXPORT(DBMS_FUNCTION, function)
YORB_DBMS_EXPORT(DBMS_ANY_QUERY_TUPLES, any_query_tuples)
YORB_DBMS_EXPORT(DBMS_ANY_QUERY_COMMAND, any_query_command)

YORB_DBMS_EXPORT(DBMS_QUERY_SELECT, query_select)
YORB_DBMS_EXPORT(DBMS_QUERY_CLEAR, query_clear)
YORB_EXPORT int32_t DBMS_QUERY_DECLARE_SELECT(YORB_DBMS_ARGS) {
  return run(YORB_DBMS_PASS, [](const dbms::Call& c) { return dbms::declare_select(c); });
}

YORB_EXPORT int32_t DBMS_WALK_DECLARE(YORB_DBMS_ARGS) {
  return run(YORB_DBMS_PASS, [](const dbms::Call& c) { return dbms::declare_select(c, dbms::Walk::Yes); });
}

YORB_EXPORT int32_t DBMS_WALK_END(YORB_DBMS_ARGS) {
  return run(YORB_DBMS_PASS, [](const dbms::Call& c) { return dbms::end_transaction(c, dbms::Walk::Yes); });
}

YORB_EXPORT int32_t DBMS_WALK_ENDED(YORB_DBMS_ARGS) {
  // walk_end_status takes the block rather than the Call; run has already ruled out null. The
  // braces widen its value to int32_t and would reject a narrowing type at compile time.
  return run(YORB_DBMS_PASS, [](const dbms::Call& c) { return int32_t{dbms::walk_end_status(c.block)}; });
}

YORB_DBMS_EXPORT(DBMS_COPY_IN, copy_in)
YORB_DBMS_EXPORT(DBMS_PUTLINE, put_line)
YORB_DBMS_EXPORT(DBMS_PUTLINE_ENDING, put_line_ending)
YORB_DBMS_EXPORT(DBMS_ENDCOPY, end_copy)

YORB_DBMS_EXPORT(DBMS_SET_OWNER, owner_report)
YORB_DBMS_EXPORT(DBMS_CLEAR_OWNER, owner_report)
YORB_DBMS_EXPORT(DBMS_UNLOCK, unlock)

YORB_EXPORT int32_t DBMS_OPEN(HWND owner, HostPortRecord* host_port, const char* caption, char* message,
                              DbmsBlock* block, int32_t FunctionNo, int16_t FileNo, int8_t KeyNo) {
  // Call has no place for the host record, so the lambda carries the pointer to open.
  return run(YORB_DBMS_PASS, [host_port](const dbms::Call& c) { return dbms::open(c, host_port); });
}

YORB_EXPORT int32_t DBMS_QUERY_SELECT_GET(YORB_DBMS_ARGS, int32_t RowIndex) {
  return run(YORB_DBMS_PASS, [RowIndex](const dbms::Call& c) { return dbms::query_select_get(c, RowIndex); });
}

YORB_EXPORT int32_t DBMS_QUERY_FETCH(YORB_DBMS_ARGS, uint32_t BatchSize) {
  return run(YORB_DBMS_PASS, [BatchSize](const dbms::Call& c) { return dbms::fetch(c, BatchSize); });
}

YORB_EXPORT int32_t DBMS_WALK_FETCH(YORB_DBMS_ARGS, uint32_t BatchSize) {
  return run(YORB_DBMS_PASS, [BatchSize](const dbms::Call& c) { return dbms::fetch(c, BatchSize, dbms::Walk::Yes); });
}

YORB_EXPORT int32_t DBMS_WALK_FETCH_AHEAD(YORB_DBMS_ARGS, uint32_t BatchSize) {
  // The three fetch exports share dbms::fetch and differ only in the walk argument: none, Yes or
  // Ahead.
  return run(YORB_DBMS_PASS,
             [BatchSize](const dbms::Call& c) { return dbms::fetch(c, BatchSize, dbms::Walk::Ahead); });
}

YORB_EXPORT const pg_result* DBMS_WALK_ROW(const DbmsBlock* block, int16_t FileNo, int32_t* Row) {
  // This goes around run: no Call is built, and a missing pointer is answered with null, leaving
  // Status as it was.
  if (!block || !Row) return nullptr;
  return dbms::walk_row(block, FileNo, Row);
}

// The result is not const, unlike that of DBMS_WALK_ROW, so only this one can go to
// DBMS_WALK_FREE_BATCH without a cast.
YORB_EXPORT pg_result* DBMS_WALK_TAKE_BATCH(DbmsBlock* block, int16_t FileNo, int32_t* NextRow) {
  if (!block || !NextRow) return nullptr;
  return dbms::take_last_batch(block, FileNo, NextRow);
}

YORB_EXPORT void DBMS_WALK_FREE_BATCH(pg_result* batch) { dbms::pq::clear(batch); }

YORB_EXPORT void DBMS_ERROR(YORB_DBMS_ARGS) {
  // error_report returns nothing but run needs a value, so the lambda supplies a 0 that is then
  // dropped.
  run(YORB_DBMS_PASS, [](const dbms::Call& c) {
    dbms::error_report(c);
    return 0;
  });
}
