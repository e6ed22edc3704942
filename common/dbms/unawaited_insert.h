// INSERTs whose answers are read in batches rather than one by one: a
// caller that fills a whole table inside one transaction sends a record per
// statement back to back and learns of a failure at the next batch end.
// Outside a transaction the statements of one batch would commit or fail
// together, so callers keep to one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/dbms/call.h"

namespace dbms {

// Statements sent before their answers are read (and the server's answers
// can no longer fill the socket while the client still sends).
inline constexpr std::size_t kUnawaitedBatch = 1000;

// Sends the caller's INSERT without waiting; every kUnawaitedBatch
// statements the answers are read as read_unawaited does. A statement that
// cannot be sent so runs at once, as an ordinary insert.
int32_t insert_unawaited(const Call& c);

// Reads the answers of every statement still outstanding; the first that
// failed is reported in form A with its own statement and gives its status
// (the ones it made the server skip after it are not reported). 0 when all ran.
int32_t read_unawaited(const Call& c);

}  // namespace dbms
