// A short answer is awaited by polling: on a virtual machine a process put
// to sleep costs more to wake than the few tens of microseconds the server
// takes to answer a cursor's statement, and a search waits several times.
// A longer wait goes to sleep as before.
#include <libpq-fe.h>
#include <time.h>

#include "common/dbms/pq.h"

namespace dbms::pq {
namespace {

long long now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Long enough for a server on the same machine to answer a cursor's
// DECLARE, FETCH or END.
constexpr long long kPollingNs = 60 * 1000;

}  // namespace

void await_answer(pg_conn* c) {
  if (!c || !PQisBusy(c)) return;
  const long long deadline = now_ns() + kPollingNs;
  while (PQisBusy(c)) {
    if (PQconsumeInput(c) != 1 || now_ns() > deadline) return;
  }
}

}  // namespace dbms::pq
