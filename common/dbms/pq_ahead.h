// The batch a cursor walk read ahead (pq::send_ahead), as the other calls
// of pq.cc see it: a statement of the ordinary path lets it arrive first
// (the connection then takes the statement the ordinary way) and leaves it
// for the walk; only the walk takes it.
#pragma once
#include <string>

#include "common/dbms/pq.h"

namespace dbms::pq::ahead {

// Before any other statement: reads the batch on its way, keeping it.
void before(pg_conn* c);
// Takes the batch when it answers `fetch`; any other is dropped. False
// when none answers.
bool take(pg_conn* c, const char* fetch, Result& batch);
// Keeps the answer to `fetch` for the walk.
void keep(pg_conn* c, const std::string& fetch, Result batch);
// The connection is finished or reset: nothing of it is kept.
void forget(const pg_conn* c);

}  // namespace dbms::pq::ahead
