// The batch a cursor's FETCH read ahead (pq::send_ahead), as the other
// calls of pq.cc see it: every statement first lets it arrive and learns
// whether it is the FETCH that takes it.
#pragma once
#include <string>

#include "common/dbms/pq.h"

namespace dbms::pq::ahead {

// True when a batch read ahead answers exactly this text.
bool answers(const pg_conn* c, const char* sql);
// Hands that batch over (it must answer: see answers) and forgets it.
Result take(pg_conn* c);
// Before any other statement (`sql`, or null for a call that sends no
// text): reads the batch on its way, then drops it when `sql` declares or
// closes its cursor, or gives it back when `sql` moves that cursor.
void before(pg_conn* c, const char* sql);
// The FETCH to send right behind `sql` when it declares a cursor that
// was last walked on this connection with a forward FETCH, so the first
// batch comes with the DECLARE's answer; empty when none.
std::string behind_declare(const pg_conn* c, const char* sql);
// The answer to that FETCH, kept for the exec of its text.
void keep(pg_conn* c, const std::string& fetch, Result batch);
// The connection is finished or reset: nothing of it is kept.
void forget(const pg_conn* c);

}  // namespace dbms::pq::ahead
