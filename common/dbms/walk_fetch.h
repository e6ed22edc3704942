// Internal to the suite, not among the library's documented exports: the
// product library's own cursor walks (a table into a keyed file, the
// compatible search, the parts-data bridge) reach the record layer through
// these entry points. A walk owns its cursor from DECLARE to CLOSE inside
// one call of its own, so no statement of its caller comes between two of
// its fetches, and it may ask for its rows together. The server computes a
// FETCH's rows whole before it sends any: a row that fails fails its
// batch, and the rows of the batches before it stay.
#pragma once
#include "common/dbms/dbms_exports.h"

// DBMS_QUERY_DECLARE_SELECT whose DECLARE is sent without waiting: it
// travels with the walk's first FETCH (one round trip for both). A failed
// DECLARE is reported as DBMS_QUERY_DECLARE_SELECT reports it when its
// answer arrives, and that FETCH (not run) answers with its status.
YORB_EXPORT int32_t DBMS_WALK_DECLARE(YORB_DBMS_ARGS);
// DBMS_QUERY_FETCH, the same statements sent, except that a failed FETCH
// ends nothing: its message is shown (ShowMessage 1) and the status comes
// back for the walk's caller to answer for; the connection stays (its
// transaction failed) unless the server was lost. The row handed out is
// not written as RowText: DBMS_WALK_ROW gives it.
YORB_EXPORT int32_t DBMS_WALK_FETCH(YORB_DBMS_ARGS, uint32_t BatchSize);
// DBMS_WALK_FETCH for a walk that uses every row of its cursor (it stops
// early only to give up as a whole): as soon as a full batch arrives, the
// same FETCH is sent for the next one, which the server computes while the
// walk works through this one; the next call that needs a batch takes its
// answer (a failure then, as that FETCH would have failed then). Any
// other statement on the connection first reads the answer and drops it.
YORB_EXPORT int32_t DBMS_WALK_FETCH_AHEAD(YORB_DBMS_ARGS, uint32_t BatchSize);
// The cursor's last batch (one shorter than asked for) that the last walk
// fetch on FileNo handed a row of, handed to the caller whole: NextRow gets
// the index of its first row not yet handed out, and the slot holds no row
// any more (its next fetch answers none). The rows stay readable whatever
// goes on the connection next, so the walk may close its cursor, and the
// call open its next walk, before it works through them. Null when the
// slot holds no such batch. Freed with DBMS_WALK_FREE_BATCH.
YORB_EXPORT pg_result* DBMS_WALK_TAKE_BATCH(DbmsBlock* block, int16_t FileNo, int32_t* NextRow);
YORB_EXPORT void DBMS_WALK_FREE_BATCH(pg_result* batch);
// DBMS_END_TRANSACTION for a walk followed at once by another walk of the
// same call: END (or ABORT) is sent without waiting, with a sync point
// behind it, and travels with the next walk's statements. Its answer is
// judged as DBMS_END_TRANSACTION judges it when it arrives (its box then),
// and its status is kept for DBMS_WALK_ENDED. A failure aborts nothing
// sent after it; one that lost the server leaves what was sent after it
// unrun: those calls report nothing and answer with its status.
YORB_EXPORT int32_t DBMS_WALK_END(YORB_DBMS_ARGS);
// The status of the block's last DBMS_WALK_END (0 when it succeeded or
// none was sent), its answer read now if it has not arrived; read once.
// The block's Status is left as it is.
YORB_EXPORT int32_t DBMS_WALK_ENDED(YORB_DBMS_ARGS);
// The result and its row index that the last walk fetch on FileNo handed
// out; null when it handed out none. Valid until the next call on FileNo.
YORB_EXPORT const pg_result* DBMS_WALK_ROW(const DbmsBlock* block, int16_t FileNo, int32_t* Row);
