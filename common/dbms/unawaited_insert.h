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

// How much is sent before the answers are read: so many statements, or
// statements of so many bytes of text (kept for a report until their
// answers come). Each read waits for the server to finish what it has
// (and on a busy machine for a wake-up), so fewer reads are faster; the
// bytes bound the memory for tables whose records are large.
struct UnawaitedBatch {
  std::size_t statements;
  std::size_t bytes;
};
inline constexpr UnawaitedBatch kUnawaitedBatch{16000, std::size_t{8} << 20};

// The batch in force (kUnawaitedBatch unless a test set a smaller one);
// setting returns the former.
UnawaitedBatch unawaited_batch();
UnawaitedBatch set_unawaited_batch(UnawaitedBatch batch);

// Sends the caller's INSERT without waiting; at the end of each batch
// the answers are read as read_unawaited does. A statement that
// cannot be sent so runs at once, as an ordinary insert.
int32_t insert_unawaited(const Call& c);

// Reads the answers of every statement still outstanding; the first that
// failed is reported in form A with its own statement and gives its status
// (the ones it made the server skip after it are not reported). 0 when all ran.
int32_t read_unawaited(const Call& c);

}  // namespace dbms
